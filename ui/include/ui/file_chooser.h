#pragma once
// Every file chooser of the programs goes through ChooseFiles, so that a
// test can answer it in place of a user. The program shows QFileDialog.
// GUI thread only.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vlk {

enum class FileChoiceMode { Open, OpenMany, Save };

struct CFileChoice {
    FileChoiceMode mode = FileChoiceMode::Open;
    QString caption;
    QString start;           // the folder, or the proposed file, to start at
    QString default_suffix;  // added to a typed name without one ("zek")
    QString filter;          // "" : all files
};

// The chosen paths (one unless OpenMany); empty when the user cancelled.
// Save asks before it replaces an existing file.
QStringList ChooseFiles(QWidget* parent, const CFileChoice& choice);

using FileChooser = std::function<QStringList(const CFileChoice& choice)>;

// Puts chooser in place of the real dialog (empty: back to it) and returns
// the one it replaces.
FileChooser SetFileChooser(FileChooser chooser);

}  // namespace vlk
