/*
 * Shows a heading and one line for each module that ListLoadedModules returns, as read-only text.
 * The list is taken once, in the constructor, so modules loaded later do not appear.
 */
#include "ui/loaded_modules_view.h"

#include <QStringList>

namespace vlk {

CLoadedModulesView::CLoadedModulesView(const QString& heading, const QString& no_version_text, QWidget* parent)
    : QPlainTextEdit(parent)
{
    QStringList lines{heading};
    for (const LoadedModule& module : ListLoadedModules())
        lines << ModuleLine(module, no_version_text);
    setPlainText(lines.join(QLatin1Char('\n')));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAccessibleName(heading);
}

QString CLoadedModulesView::ModuleLine(const LoadedModule& module, const QString& no_version_text)
{
    const QString name = QString::fromStdString(module.file_name);
    // A missing version gives the name, one space and no_version_text.
    if (!module.version)
        return name + QLatin1Char(' ') + no_version_text;
    return name + QStringLiteral("  V ") + QString::fromStdString(FormatVersion(*module.version));
}

}  // namespace vlk
