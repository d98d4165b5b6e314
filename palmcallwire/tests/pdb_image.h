#pragma once
// Set files written byte by byte from the format's table, apart from the
// library's own writer, so that the reader is checked against the format;
// and the offsets that tests damage.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pdb_image {

using Bytes = std::vector<std::uint8_t>;

struct Set {
    std::string name;
    std::array<std::uint8_t, 8> block;
};

inline constexpr std::size_t kCountAt = 76;
inline constexpr std::size_t kHeaderSize = 78;
inline constexpr std::size_t kRecordSize = 45;

inline std::size_t EntryAt(std::size_t i)
{
    return kHeaderSize + 8 * i;
}
inline std::size_t RecordAt(std::size_t count, std::size_t i)
{
    return kHeaderSize + 8 * count + 2 + kRecordSize * i;
}

inline void PutBe(Bytes& b, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

inline void AppendBe(Bytes& b, std::uint32_t value, int bytes)
{
    b.resize(b.size() + bytes);
    PutBe(b, b.size() - bytes, value, bytes);
}

inline void AppendText(Bytes& b, const std::string& text, std::size_t field)
{
    Bytes padded(field, 0);
    std::copy(text.begin(), text.end(), padded.begin());
    b.insert(b.end(), padded.begin(), padded.end());
}

// Database "ZEK Parameter", version 1, fixed dates, modification number 9,
// seed 100; record i has attributes 0 and unique id i + 1.
inline Bytes Image(const std::vector<Set>& sets)
{
    Bytes b;
    AppendText(b, "ZEK Parameter", 32);
    AppendBe(b, 0, 2);           // attributes
    AppendBe(b, 1, 2);           // version
    AppendBe(b, 0xB0000001, 4);  // created
    AppendBe(b, 0xB0000002, 4);  // modified
    AppendBe(b, 0, 4);           // backed up
    AppendBe(b, 9, 4);           // modification number
    AppendBe(b, 0, 4);           // app info
    AppendBe(b, 0, 4);           // sort info
    AppendText(b, "ZEKP", 4);
    AppendText(b, "VLKZ", 4);
    AppendBe(b, 100, 4);  // unique id seed
    AppendBe(b, 0, 4);    // next record list
    AppendBe(b, static_cast<std::uint32_t>(sets.size()), 2);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        AppendBe(b, static_cast<std::uint32_t>(RecordAt(sets.size(), i)), 4);
        b.push_back(0);
        AppendBe(b, static_cast<std::uint32_t>(i + 1), 3);
    }
    AppendBe(b, 0, 2);
    for (const Set& s : sets) {
        AppendText(b, s.name, 33);
        b.insert(b.end(), s.block.begin(), s.block.end());
        AppendBe(b, 0, 4);
    }
    return b;
}

inline std::vector<Set> ThreeSets()
{
    return {
        {"Abzweig Nord", {0x14, 0x00, 0x06, 0x2E, 0x1F, 0x06, 0x03, 0x04}},
        {"Trafo Süd", {0x15, 0x01, 0x07, 0x2F, 0x20, 0x07, 0x04, 0x05}},
        {"Einspeisung", {0x16, 0x02, 0x08, 0x30, 0x21, 0x08, 0x05, 0x06}},
    };
}

inline void Put(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Get(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pdb_image
