#pragma once
// A read-only text that lists the modules loaded into this process, for an
// About box: a heading line, then the program and every shared object in
// load order, each "<file>  V a.b.c.d" from its version record, or
// "<file> version not available." for one without a record. GUI thread only.

#include <QPlainTextEdit>
#include <QString>

#include "platform/module_version.h"

namespace vlk {

class CLoadedModulesView : public QPlainTextEdit {
    Q_OBJECT
public:
    CLoadedModulesView(const QString& heading,
                       const QString& no_version_text = QStringLiteral("version not available."),
                       QWidget* parent = nullptr);

    // The line of one module.
    static QString ModuleLine(const LoadedModule& module, const QString& no_version_text);
};

}  // namespace vlk
