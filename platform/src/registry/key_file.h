#pragma once
// The text file that holds the values of one key:
//
//   [Software\VLK\VINTRA\Prefs]
//   "SetPraZek"=dword:0000beef
//   "DEF_PARA_DIR"="/home/anna/relays"
//
// The header keeps the key's spelling as first created. Names and strings
// are quoted; backslash, quote, tab, CR and LF are escaped as \\ \" \t \r \n,
// other control bytes as \xHH; all other bytes stand as they are. A dword has
// exactly eight hex digits. Lines that do not parse (a damaged or cut-off
// file) are skipped; a value name seen twice keeps its first line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlk::registry {

struct RegValue {
    enum class Type { Dword, String };
    std::string name;  // spelling as first written
    Type type = Type::String;
    std::uint32_t dword = 0;
    std::string text;
};

struct KeyFile {
    std::string header;  // the text between '[' and ']', empty when none was read
    std::vector<RegValue> values;

    // Lookup by name without regard to ASCII case.
    const RegValue* Find(std::string_view name) const;
    // Replaces the value of that name (keeping the stored spelling) or appends it.
    void Set(RegValue value);
    // False when there was no such value.
    bool Erase(std::string_view name);
};

KeyFile ParseKeyFile(std::string_view text);
std::string FormatKeyFile(const KeyFile& file);

}  // namespace vlk::registry
