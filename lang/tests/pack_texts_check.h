// For the tests of the shipped language packs: a pack must have every text
// of the built-in table it translates, none empty, each with the built-in
// text's printf conversions (a text the pack lacks would show the built-in
// language, and one that converts otherwise would be ignored).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lang/language_pack.h"
#include "lang/resource_table.h"

inline void ExpectEveryTextTranslated(const VlkLanguagePack& pack, const vlk::BuiltinTexts& builtin)
{
    auto check = [](const char* translated, const char* original, const std::string& key) {
        ASSERT_NE(translated, nullptr) << key;
        EXPECT_NE(std::string(translated), "") << key;
        EXPECT_EQ(vlk::Conversions(translated), vlk::Conversions(original)) << key;
    };
    for (const auto& e : builtin.strings)
        check(pack.string_text(e.id), e.text, "string " + std::to_string(e.id));
    for (const auto& e : builtin.dialogs)
        check(pack.dialog_text(e.dialog, e.control), e.text,
              "dialog " + std::to_string(e.dialog) + "/" + std::to_string(e.control));
    for (const auto& e : builtin.menus)
        check(pack.menu_text(e.menu, e.command), e.text,
              "menu " + std::to_string(e.menu) + "/" + std::to_string(e.command));
}
