#include "key_file.h"

#include "key_path.h"

#include <algorithm>

#include <optional>

namespace vlk::registry {
namespace {

constexpr char kHex[] = "0123456789abcdef";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    // Unsigned, because a negative char would count as a control byte and give a negative index
    // into kHex.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Reads one quoted text at pos; pos moves past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\0')
            return std::nullopt;  // never written: names and strings end at a NUL
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so the text is refused as cut off.
        if (++pos >= line.size())
            return std::nullopt;
        switch (line[pos]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'x': {
            if (pos + 2 >= line.size())
                return std::nullopt;
            const int hi = HexDigit(line[pos + 1]);
            const int lo = HexDigit(line[pos + 2]);
            // An escaped NUL is refused just like a raw one.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            // Skips both digits only, as the loop steps on from the second one. For \x1b, hi is 1
            // and lo is 11, giving byte 27.
            pos += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ReadDword(std::string_view text)
{
    constexpr std::string_view prefix = "dword:";
    // The exact length guarantees eight digits, so value below cannot overflow 32 bits.
    if (text.size() != prefix.size() + 8 || text.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text.substr(prefix.size())) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

std::optional<RegValue> ParseValueLine(std::string_view line)
{
    size_t pos = 0;
    RegValue value;
    auto name = ReadQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    value.name = std::move(*name);
    const std::string_view data = line.substr(pos + 1);
    // The two forms cannot be confused: a string must start with a quote, a dword with its prefix.
    if (auto dword = ReadDword(data)) {
        value.type = RegValue::Type::Dword;
        value.dword = *dword;
        return value;
    }
    size_t text_pos = 0;
    auto text = ReadQuoted(data, text_pos);
    // Anything after the closing quote, even a space, makes the whole line invalid.
    if (!text || text_pos != data.size())
        return std::nullopt;
    value.type = RegValue::Type::String;
    value.text = std::move(*text);
    return value;
}

// Must fold exactly as FoldCase does, or FindInKeyFile and KeyFile::Find would disagree on which
// names are equal.
char FoldByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldByte(x) == FoldByte(y);
           });
}

// Calls take(line) for every line that may hold a value, without the line
// end; stops when take returns true.
template <typename Take>
void ForEachValueLine(std::string_view text, KeyFile* header_to, Take take)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')  // a file edited with CR LF line ends
            line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // The first non-empty header wins; later bracketed lines are still skipped and never
            // reach take.
            if (header_to && header_to->header.empty())
                header_to->header = line.substr(1, line.size() - 2);
            continue;
        }
        if (take(line))
            return;
    }
}

}  // namespace

// The pointer leads into values_, so a later Add or Erase may leave it dangling.
const RegValue* KeyFile::Find(std::string_view name) const
{
    const auto found = index_.find(FoldCase(name));
    return found == index_.end() ? nullptr : &values_[found->second];
}

bool KeyFile::Set(RegValue value)
{
    const auto found = index_.find(FoldCase(value.name));
    if (found == index_.end())
        return Add(std::move(value));
    RegValue& slot = values_[found->second];
    // Taking over the stored spelling first means that a name differing only in case does not
    // count as a change.
    value.name = slot.name;
    if (slot == value)
        return false;
    slot = std::move(value);
    return true;
}

void KeyFile::Reserve(std::size_t count)
{
    values_.reserve(count);
    index_.reserve(count);
}

bool KeyFile::Add(RegValue value)
{
    // The size before the append is the position the new value will get. A duplicate name leaves
    // both containers untouched.
    if (!index_.try_emplace(FoldCase(value.name), values_.size()).second)
        return false;
    values_.push_back(std::move(value));
    return true;
}

bool KeyFile::Erase(std::string_view name)
{
    const auto found = index_.find(FoldCase(name));
    if (found == index_.end())
        return false;
    // Copied out first, since erasing the index entry invalidates found.
    const std::size_t position = found->second;
    index_.erase(found);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
    // Values behind the gap move down by one. Erasing position 1 of four turns positions 2 and 3
    // into 1 and 2.
    for (auto& [folded, at] : index_) {
        if (at > position)
            --at;
    }
    return true;
}

KeyFile ParseKeyFile(std::string_view text)
{
    KeyFile file;
    file.Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    file.damaged = !text.starts_with('[') || !text.ends_with('\n');
    ForEachValueLine(text, &file, [&](std::string_view line) {
        if (auto value = ParseValueLine(line))
            file.Add(std::move(*value));
        else if (!line.empty())
            file.damaged = true;
        return false;
    });
    return file;
}

std::optional<RegValue> FindInKeyFile(std::string_view text, std::string_view name)
{
    std::optional<RegValue> found;
    ForEachValueLine(text, nullptr, [&](std::string_view line) {
        if (line.empty() || line[0] != '"')
            return false;
        // A name without escapes is compared where it stands.
        const size_t stop = line.find_first_of("\"\\", 1);
        // Stopping at a quote means no escape came before it. For "DEF_PARA_DIR" stop is 13, and
        // the 12 bytes from position 1 are the name. Otherwise the name has to be decoded first.
        if (stop != std::string_view::npos && line[stop] == '"') {
            if (!SameName(line.substr(1, stop - 1), name))
                return false;
        } else {
            size_t pos = 0;
            const auto line_name = ReadQuoted(line, pos);
            if (!line_name || !SameName(*line_name, name))
                return false;
        }
        // When parsing fails the scan goes on, so a later intact line of the same name is found,
        // as ParseKeyFile would store it.
        found = ParseValueLine(line);  // a damaged line of that name does not count
        return found.has_value();
    });
    return found;
}

std::string FormatKeyFile(const KeyFile& file)
{
    // The header goes out unescaped, so it must hold no line feed; DisplayPath escapes those.
    std::string out = "[" + file.header + "]\n";
    for (const auto& v : file.values()) {
        AppendQuoted(out, v.name);
        out += '=';
        if (v.type == RegValue::Type::Dword) {
            out += "dword:";
            // Highest digit first, with leading zeros, because ReadDword insists on eight digits:
            // 48879 becomes 0000beef.
            for (int shift = 28; shift >= 0; shift -= 4)
                out += kHex[(v.dword >> shift) & 15];
        } else {
            AppendQuoted(out, v.text);
        }
        out += '\n';
    }
    return out;
}

}  // namespace vlk::registry
