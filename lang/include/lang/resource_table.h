#pragma once
// User-visible texts by number, standing in for string tables, menu and
// dialog resources. Each deliverable compiles in its built-in table (German
// for the main program, English for the servers and the print driver); a
// language pack loaded at start can replace any text of it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "lang/language_pack.h"
#include "lang/text_format.h"

namespace vlk {

struct StringText {
    std::uint32_t id;
    const char* text;  // UTF-8
};

struct DialogText {
    std::uint32_t dialog;
    std::uint32_t control;  // 0: the dialog's caption
    const char* text;
};

struct MenuText {
    std::uint32_t menu;
    std::uint32_t command;
    const char* text;
};

// The built-in texts of one deliverable; the spans point at static tables.
struct BuiltinTexts {
    std::span<const StringText> strings;
    std::span<const DialogText> dialogs;
    std::span<const MenuText> menus;
};

class LoadedLanguagePack;

class ResourceTable {
public:
    explicit ResourceTable(BuiltinTexts builtin);

    // The pack's texts replace the built-in ones where the pack has them.
    // Null goes back to the built-in texts.
    void UsePack(std::shared_ptr<const LoadedLanguagePack> pack);

    // "" when neither the pack nor the built-in table has the text.
    std::string String(std::uint32_t id) const;
    std::string Dialog(std::uint32_t dialog, std::uint32_t control) const;
    std::string Menu(std::uint32_t menu, std::uint32_t command) const;
    bool HasString(std::uint32_t id) const;
    // The primary language of the pack in use; 0 with the built-in texts.
    std::uint16_t PackLanguage() const;

    // A text with printf conversions, filled (lang/text_format.h). The
    // pack's text is taken only when its conversions are those of the
    // built-in text, in order; otherwise the built-in one.
    std::string FormatString(std::uint32_t id, std::initializer_list<FormatArg> args) const;
    std::string FormatDialog(std::uint32_t dialog, std::uint32_t control,
                             std::initializer_list<FormatArg> args) const;

private:
    const char* PackString(std::uint32_t id) const;
    const char* BuiltinString(std::uint32_t id) const;
    const char* PackDialog(std::uint32_t dialog, std::uint32_t control) const;
    const char* BuiltinDialog(std::uint32_t dialog, std::uint32_t control) const;

    BuiltinTexts builtin_;
    std::shared_ptr<const LoadedLanguagePack> pack_;
};

}  // namespace vlk
