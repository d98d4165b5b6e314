#include "ui/file_chooser.h"

#include <QFileDialog>

namespace vlk {
namespace {

FileChooser& Chooser()
{
    static FileChooser chooser;
    return chooser;
}

QFileDialog::FileMode FileModeOf(FileChoiceMode mode)
{
    switch (mode) {
    case FileChoiceMode::OpenMany:
        return QFileDialog::ExistingFiles;
    case FileChoiceMode::Save:
        return QFileDialog::AnyFile;
    case FileChoiceMode::Open:
        break;
    }
    return QFileDialog::ExistingFile;
}

}  // namespace

QStringList ChooseFiles(QWidget* parent, const CFileChoice& choice)
{
    if (Chooser())
        return Chooser()(choice);
    QFileDialog dialog(parent, choice.caption);
    dialog.setFileMode(FileModeOf(choice.mode));
    dialog.setAcceptMode(choice.mode == FileChoiceMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(choice.default_suffix);
    if (!choice.filter.isEmpty())
        dialog.setNameFilter(choice.filter);
    if (QFileInfo(choice.start).isDir()) {
        dialog.setDirectory(choice.start);
    } else {
        dialog.setDirectory(QFileInfo(choice.start).absolutePath());
        dialog.selectFile(QFileInfo(choice.start).fileName());
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

FileChooser SetFileChooser(FileChooser chooser)
{
    std::swap(Chooser(), chooser);
    return chooser;
}

}  // namespace vlk
