// Set names: what the handheld stores, how a long name is cut, and which
// names can become a file name inside a PC folder.

#include <gtest/gtest.h>

#include <cstring>

#include "palmcallwire/set_names.h"

namespace {

// Exactly 32 bytes, the longest name that is neither cut nor refused; the cases below add one byte
// to cross the limit.
const std::string k32(32, 'a');

TEST(SetNames, AdaptNameCutsTo32BytesAndKeepsUtf8Whole)
{
    struct Case {
        const char* what;
        std::string name;
        std::string adapted;
    };
    // A character is kept only when all its bytes fit: after 31 letters "é" would end at byte 33,
    // so 31 bytes remain, while after 30 it ends at byte 32 and stays. Bytes that are all 0x80
    // have no lead byte to back up to, so they are cut at 32 rather than shrunk to nothing.
    const Case cases[] = {
        {"short", "Trafo Süd", "Trafo Süd"},
        {"empty", "", ""},
        {"exactly 32 bytes", k32, k32},
        {"33 bytes", k32 + "b", k32},
        {"two-byte character across the cut", std::string(31, 'a') + "é" + "x", std::string(31, 'a')},
        {"two-byte character ending at the cut", std::string(30, 'a') + "é" + "x", std::string(30, 'a') + "é"},
        {"three-byte character across the cut", std::string(30, 'a') + "€", std::string(30, 'a')},
        {"four-byte character across the cut", std::string(29, 'a') + "\xF0\x9F\x94\x8C", std::string(29, 'a')},
        {"no UTF-8 at all", std::string(40, '\x80'), std::string(32, '\x80')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string adapted = palm::AdaptName(c.name);
        EXPECT_EQ(adapted, c.adapted);
        EXPECT_LE(adapted.size(), palm::kMaxNameBytes);
    }
}

TEST(SetNames, OnlyOneTo32BytesWithoutAZeroAreStorable)
{
    EXPECT_TRUE(palm::IsStorableName("x"));
    EXPECT_TRUE(palm::IsStorableName(k32));
    EXPECT_FALSE(palm::IsStorableName(""));
    EXPECT_FALSE(palm::IsStorableName(k32 + "b"));
    // The explicit length keeps the zero inside the string; a plain literal would end there and be
    // the storable name "a".
    EXPECT_FALSE(palm::IsStorableName(std::string("a\0b", 3)));
}

TEST(SetNames, SetNameZeroFillsTheFieldAndNameOfNeedsItsTerminator)
{
    dt_palm_set set;
    // The 0x5A pattern tells bytes that SetName writes as zero from bytes it leaves alone.
    std::memset(&set, 0x5A, sizeof set);
    ASSERT_TRUE(palm::SetName(set, "abc"));
    EXPECT_EQ(palm::NameOf(set), "abc");
    for (std::size_t i = 3; i < sizeof set.name; ++i)
        EXPECT_EQ(set.name[i], 0) << i;
    EXPECT_EQ(set.block[0], 0x5A);  // only the name changes

    // A refused name must leave the earlier one in place, not a cut or half-written one.
    EXPECT_FALSE(palm::SetName(set, k32 + "b"));
    EXPECT_EQ(palm::NameOf(set), "abc");
    // With no zero in the whole field there is no end to find, so NameOf must give nothing instead
    // of running on into the block.
    std::memset(set.name, 'x', sizeof set.name);
    EXPECT_EQ(palm::NameOf(set), std::nullopt);
}

TEST(SetNames, APcFileNameNeverLeavesItsFolder)
{
    struct Case {
        std::string name;
        std::optional<std::string> file;
    };
    // Dots are refused only when they are the whole name, "." or ".."; a slash is refused
    // anywhere, even at the end.
    const Case cases[] = {
        {"Trafo Süd", "Trafo Süd"},
        {"set.zek", "set.zek"},
        {"..x", "..x"},
        {"x..", "x.."},
        {"../x", std::nullopt},
        {"a/b", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"x/", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(palm::PcFileName(c.name), c.file);
    }
}

}  // namespace
