/*
 * Turns the driver's UTF-8 resource texts into QString for its windows. Texts and locale are
 * looked up in the resource table on each call and not kept here, so a string already handed out
 * does not follow a later change of language. The filter, painting and message helpers work only
 * on the text their caller passes in.
 */
#include "pagewright/driver_texts.h"

#include "lang/language_support.h"
#include "lang/pagewright_texts.h"
#include "ui/message_box.h"

namespace vlk {

QString DriverString(std::uint32_t id)
{
    return QString::fromStdString(PagewrightResources().String(id));
}

QString DriverFormat(std::uint32_t id, std::initializer_list<FormatArg> args)
{
    return QString::fromStdString(PagewrightResources().FormatString(id, args));
}

QString DriverDialogText(std::uint32_t dialog, std::uint32_t control)
{
    return QString::fromStdString(PagewrightResources().Dialog(dialog, control));
}

QLocale DriverLocale()
{
    constexpr std::uint16_t kBuiltinLanguage = 0x09;  // the built-in texts are English
    // A language of 0 selects the built-in one below.
    const std::uint16_t pack = PagewrightResources().PackLanguage();
    return QLocale(QString::fromStdString(Iso639OfLanguage(pack ? pack : kBuiltinLanguage)));
}

QStringList FileFilters(const QString& resource_filter)
{
    const QStringList parts = resource_filter.split('|');
    QStringList filters;
    // Steps by pairs; "A|*.a||" splits into "A", "*.a", "", "", and the empty second pair ends the
    // loop. A last part without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        if (description.isEmpty() || patterns.isEmpty())
            break;
        filters << (description.contains('(' + patterns + ')') ? description
                                                                : description + " (" + patterns + ')');
    }
    return filters;
}

QString PaintedText(const std::string& text)
{
    // Only the pair is replaced; a lone "\r" or "\n" stays.
    return QString::fromStdString(text).replace("\r\n", "\n");
}

void ShowDriverMessage(QWidget* parent, std::uint32_t id, const QString& text)
{
    ShowMessage(parent, {id, text, {}, MessageButtons::Ok, MessageIcon::Warning});
}

}  // namespace vlk
