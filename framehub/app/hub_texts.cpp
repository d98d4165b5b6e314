/*
 * Turns entries of the hub's text table into Qt strings and fills their printf-style placeholders
 * without printf. The three lookups convert from UTF-8; callers pass control 0 to HubDialogText
 * for a dialog's title.
 */
#include "hub_texts.h"

#include <QRegularExpression>

#include "framehub/framehub_texts.h"

namespace framehub {

QString HubString(std::uint32_t id)
{
    return QString::fromStdString(FramehubResources().String(id));
}

QString HubDialogText(std::uint32_t dialog, std::uint32_t control)
{
    return QString::fromStdString(FramehubResources().Dialog(dialog, control));
}

QString HubMenuText(std::uint32_t menu, std::uint32_t command)
{
    return QString::fromStdString(FramehubResources().Menu(menu, command));
}

QString FillText(const QString& text, const QStringList& args)
{
    // In "%ld" the branch "d" fails on the "l", so "ld" matches as a whole; the order of the
    // branches does not matter.
    static const QRegularExpression conversion(QStringLiteral("%(s|d|ld|lu)"));
    QString out;
    qsizetype from = 0;
    auto next = args.begin();
    // "%s of %d" with the one argument "3" gives "3 of %d": the loop stops when the arguments run
    // out and the rest is copied as it stands. Surplus arguments are dropped, and a "%s" inside an
    // argument is not replaced, because only the original text is searched.
    for (auto it = conversion.globalMatch(text); it.hasNext() && next != args.end();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(from, match.capturedStart() - from) + *next++;
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

}  // namespace framehub
