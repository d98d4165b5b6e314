/*
 * Lets the user choose files, through Qt's dialog or through a function put in its place.
 * ChooseFiles asks the installed chooser first and builds a dialog with MakeFileDialog only when
 * there is none; a cancelled dialog gives an empty list.
 */
#include "ui/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace vlk {
namespace {

FileChooser& Chooser()
{
    // Empty until SetFileChooser fills it. A local static is built at its first use, so it is
    // ready even for callers that run during start-up.
    static FileChooser chooser;
    return chooser;
}

QFileDialog::FileMode FileModeOf(FileChoiceMode mode)
{
    switch (mode) {
    case FileChoiceMode::Open:
        return QFileDialog::ExistingFile;
    case FileChoiceMode::OpenMany:
        return QFileDialog::ExistingFiles;
    case FileChoiceMode::Save:
        return QFileDialog::AnyFile;
    }
    return QFileDialog::ExistingFile;
}

}  // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const CFileChoice& choice)
{
    auto dialog = std::make_unique<QFileDialog>(parent, choice.caption,
                                                choice.folder.isEmpty() ? QDir::currentPath() : choice.folder);
    dialog->setFileMode(FileModeOf(choice.mode));
    const bool save = choice.mode == FileChoiceMode::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !choice.confirm_overwrite);
    if (!choice.filters.isEmpty())
        dialog->setNameFilters(choice.filters);
    // Only a name to save gets the suffix: Qt would add it to a typed name
    // to open too, and an existing file without one could not be opened.
    if (save && !choice.default_suffix.isEmpty())
        dialog->setDefaultSuffix(choice.default_suffix);
    if (!choice.file_name.isEmpty())
        dialog->selectFile(choice.file_name);
    return dialog;
}

QStringList ChooseFiles(QWidget* parent, const CFileChoice& choice)
{
    if (Chooser())
        return Chooser()(choice);
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, choice);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

FileChooser SetFileChooser(FileChooser chooser)
{
    // After the swap the parameter holds the former chooser, so the caller gets it back and can
    // install it again later.
    std::swap(Chooser(), chooser);
    return chooser;
}

}  // namespace vlk
