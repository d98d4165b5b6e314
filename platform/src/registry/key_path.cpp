/*
 * Splits key paths at backslashes and turns the elements into a relative folder path or a header
 * text. Folder names are built from folded text, so spellings that differ only in ASCII case share
 * a folder, while the header text keeps the case given.
 */
#include "key_path.h"

namespace vlk::registry {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool PlainFolderByte(unsigned char c, bool first)
{
    // Escaping a leading dot turns ".." into "%2E.", so no element can name the parent folder.
    if (c == '.')
        return !first;
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> elements;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        // Skips the empty pieces that leading, trailing or doubled backslashes leave.
        if (end > start)
            elements.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return elements;
}

std::string FoldCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string FolderName(std::string_view element)
{
    std::string out;
    for (unsigned char c : FoldCase(element)) {
        // '%' is not a plain byte and gets escaped too, so different folded elements never share a
        // name.
        if (PlainFolderByte(c, out.empty())) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::filesystem::path KeyFolder(const std::vector<std::string>& elements)
{
    std::filesystem::path folder;
    for (const auto& e : elements)
        folder /= FolderName(e);
    return folder;
}

std::string DisplayPath(const std::vector<std::string>& elements)
{
    std::string out;
    for (const auto& e : elements) {
        if (!out.empty())
            out += '\\';
        for (unsigned char c : e) {
            // ']' becomes \x5D, so the header's closing bracket stays the only one.
            if (c < 0x20 || c == 0x7F || c == ']') {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

}  // namespace vlk::registry
