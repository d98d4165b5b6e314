#pragma once
// The print driver's texts for its windows: strings and dialog texts of the
// driver's resource table as QString, file filters from the driver's
// resource form ("Text files (*.txt)|*.txt|...||") in Qt's form, and the
// driver's message boxes. GUI thread only.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

#include "lang/text_format.h"

class QWidget;

namespace vlk {

QString DriverString(std::uint32_t id);
QString DriverFormat(std::uint32_t id, std::initializer_list<FormatArg> args);
QString DriverDialogText(std::uint32_t dialog, std::uint32_t control);
// The locale of the driver's texts (English with the built-in ones), for
// the dates it prints beside them.
QLocale DriverLocale();

// "A|*.a|B|*.b;*.c||" -> {"A (*.a)", "B (*.b *.c)"}; a description that
// shows its patterns already is kept as it is.
QStringList FileFilters(const QString& resource_filter);

// A text of the page header or footer as painted: "\r\n" line breaks
// become "\n".
QString PaintedText(const std::string& text);

// A warning with an OK button, in the application's name.
void ShowDriverMessage(QWidget* parent, std::uint32_t id, const QString& text);

}  // namespace vlk
