// The file dialog behind the file choice seam, offscreen: what a typed name
// becomes.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "ui/file_chooser.h"

namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A file copied from the handheld has no extension; typed into a dialog to
// open it is taken as it is. A name to save gets the default suffix.
TEST(FileChooser, ATypedNameIsOpenedAsItIsAndSavedWithTheSuffix)
{
    testsupport::QtApp();
    testsupport::TempDir dir;
    std::ofstream(dir.path() / "Abzweig") << "001";
    struct Case {
        vlk::FileChoiceMode mode;
        const char* typed;
        fs::path chosen;
    };
    const Case cases[] = {
        {vlk::FileChoiceMode::Open, "Abzweig", dir.path() / "Abzweig"},
        {vlk::FileChoiceMode::OpenMany, "Abzweig", dir.path() / "Abzweig"},
        {vlk::FileChoiceMode::Save, "Trafo", dir.path() / "Trafo.zek"},
        {vlk::FileChoiceMode::Save, "Trafo.alt", dir.path() / "Trafo.alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        vlk::CFileChoice choice;
        choice.mode = c.mode;
        choice.folder = Q(dir.path());
        choice.default_suffix = "zek";
        const std::unique_ptr<QFileDialog> dialog = vlk::MakeFileDialog(nullptr, choice);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(c.typed);
        EXPECT_EQ(dialog->selectedFiles(), QStringList{Q(c.chosen)});
    }
}

}  // namespace
