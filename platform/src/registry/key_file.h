#pragma once
// The text file that holds the values of one key:
//
//   [Software\VLK\VINTRA\Prefs]
//   "SetPraZek"=dword:0000beef
//   "DEF_PARA_DIR"="/home/anna/relays"
//
// The header keeps the key's spelling as first created. Names and strings
// are quoted; backslash, quote, tab, CR and LF are escaped as \\ \" \t \r \n,
// other control bytes as \xHH; all other bytes stand as they are. A NUL
// byte is part of no name or string, written out or escaped (names and
// strings end at a NUL through the settings interface), so what is written
// reads back the same. A dword has exactly eight hex digits. Lines that do
// not parse (a damaged or cut-off file) are skipped, and the key counts as
// damaged; a value name seen twice keeps its first line.
//
// A key file is parsed in one pass: names are looked up through an index of
// their case-folded spelling, so a key of many values costs time in
// proportion to its size; one value is found by a scan that builds nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vlk::registry {

struct RegValue {
    enum class Type { Dword, String };
    std::string name;  // spelling as first written
    Type type = Type::String;
    std::uint32_t dword = 0;
    std::string text;

    bool operator==(const RegValue&) const = default;
};

class KeyFile {
public:
    std::string header;  // the text between '[' and ']', empty when none was read
    // The text did not parse whole: it does not begin with its header, a
    // line is neither empty, a header nor a value, or the last line has no
    // line end (a file cut off, garbled or written by something else).
    bool damaged = false;

    // The values in the order stored.
    const std::vector<RegValue>& values() const { return values_; }
    // Lookup by name without regard to ASCII case.
    const RegValue* Find(std::string_view name) const;
    // Replaces the value of that name (keeping the stored spelling) or
    // appends it. False when the key held exactly this value already.
    bool Set(RegValue value);
    // Appends a value whose name is not stored yet; false when it is.
    bool Add(RegValue value);
    // False when there was no such value.
    bool Erase(std::string_view name);
    // Room for that many values without growing.
    void Reserve(std::size_t count);

private:
    std::vector<RegValue> values_;
    std::unordered_map<std::string, std::size_t> index_;  // folded name -> position in values_
};

KeyFile ParseKeyFile(std::string_view text);
// The value of that name as ParseKeyFile would give it, found without
// building the whole key (for reading one value).
std::optional<RegValue> FindInKeyFile(std::string_view text, std::string_view name);
std::string FormatKeyFile(const KeyFile& file);

}  // namespace vlk::registry
