#pragma once
// An About box: the program's icon and its text (name, version, copyright),
// the modules loaded into the process with their version records
// (CLoadedModulesView), and "OK". The texts come from the program, so that
// every program words its box in its own language. GUI thread only.

#include <QDialog>
#include <QIcon>
#include <QString>

#include <cstdint>

namespace vlk {

struct CAboutTexts {
    QString caption;
    QString program;            // the lines above the module list
    std::uint32_t program_id;   // its control id
    QString modules_heading;    // the module list's first line
    std::uint32_t modules_id;   // its control id
    QString no_version;         // for a module without a version record
    QString ok;
};

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    CAboutBox(const CAboutTexts& texts, const QIcon& icon, QWidget* parent = nullptr);
};

// The program's version ("1.0.0.0") and copyright from its own version
// record; no_version and "" when it has none.
QString ProgramVersion(const QString& no_version);
QString ProgramCopyright();

}  // namespace vlk
