#pragma once
// The About box (dialog 100): the program's release and build, and every
// module loaded into the process with its version record. GUI thread only.

#include <QDialog>

namespace zek {

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);

    static constexpr const char* kRelease = "1.5";
    static constexpr const char* kBuild = "29106";
};

// One line per loaded module: "<file>  V 1.0.0.0", or "<file> version not
// available." for a module without a version record.
QStringList LoadedModuleLines();

}  // namespace zek
