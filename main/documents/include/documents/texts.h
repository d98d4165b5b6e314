#pragma once
// The main program's texts as Qt strings, from its resource table (the
// built-in German texts, or the language pack's), for its documents, views
// and windows. GUI thread only.

#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cstdint>

#include "lang/language_support.h"
#include "lang/zek_texts.h"

namespace zek {

// The program's name ("ZEK"): the window title, the language packs' key.
inline constexpr std::uint32_t kApplicationName = 1477;

inline QString Text(std::uint32_t id)
{
    return QString::fromStdString(vlk::ZekResources().String(id));
}

// A text with one %s, filled with argument.
inline QString FormattedText(std::uint32_t id, const QString& argument)
{
    return QString::fromStdString(vlk::ZekResources().FormatString(id, {argument.toStdString()}));
}

inline QString DialogText(std::uint32_t dialog, std::uint32_t control)
{
    return QString::fromStdString(vlk::ZekResources().Dialog(dialog, control));
}

inline QString MenuText(std::uint32_t menu, std::uint32_t command)
{
    return QString::fromStdString(vlk::ZekResources().Menu(menu, command));
}

// The language of the texts in use ("de" for the built-in ones, else the
// pack's), for Qt's own texts and the dates written beside them.
inline QString TextsLanguageCode()
{
    constexpr std::uint16_t kBuiltinLanguage = 0x07;  // the built-in texts are German
    const std::uint16_t pack = vlk::ZekResources().PackLanguage();
    return QString::fromStdString(vlk::Iso639OfLanguage(pack ? pack : kBuiltinLanguage));
}

inline QLocale TextsLocale()
{
    return QLocale(TextsLanguageCode());
}

// A command's string is "status prompt\ntool tip"; each part without the
// blanks around it.
inline QString PromptOf(const QString& text)
{
    return text.section('\n', 0, 0).trimmed();
}

inline QString TipOf(const QString& text)
{
    return text.contains('\n') ? text.section('\n', 1).trimmed() : QString();
}

// A menu entry's text as a window caption or a tool tip: without its
// mnemonic and without the ellipsis that says a dialog follows.
inline QString CaptionOf(QString menu_text)
{
    menu_text.remove(QRegularExpression("&(?!&)"));
    return menu_text.remove("...").remove(QChar(0x2026)).trimmed();
}

}  // namespace zek
