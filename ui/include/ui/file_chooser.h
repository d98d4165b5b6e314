#pragma once
// Every choice of a file to open or save goes through ChooseFiles, so that
// a test can answer in place of a user (the answer is the list of chosen
// files, empty for Cancel). The program shows a QFileDialog. GUI thread
// only.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace vlk {

enum class FileChoiceMode {
    Open,      // one existing file
    OpenMany,  // one or more existing files
    Save,      // a file to write, existing or not
};

struct CFileChoice {
    FileChoiceMode mode = FileChoiceMode::Open;
    QString caption;        // empty: the dialog's own
    QString folder;         // where the dialog starts; empty: the working directory
    QString file_name;      // proposed name
    QStringList filters;    // Qt's form, "Text files (*.txt)"; empty: all files
    QString default_suffix; // Save: added to a typed name without one (no dot)
    bool confirm_overwrite = true;  // Save: ask before an existing file is replaced
};

// The chosen files as absolute paths; empty when the user cancelled.
QStringList ChooseFiles(QWidget* parent, const CFileChoice& choice);
// The dialog ChooseFiles shows for the choice, not yet shown.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const CFileChoice& choice);

using FileChooser = std::function<QStringList(const CFileChoice& choice)>;

// Puts chooser in place of the file dialog (empty: back to it) and returns
// the one it replaces.
FileChooser SetFileChooser(FileChooser chooser);

}  // namespace vlk
