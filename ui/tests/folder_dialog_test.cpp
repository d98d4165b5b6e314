/*
 * Checks how folder paths are parsed, looked up on disk and chosen in two dialogs, against a small
 * folder tree built afresh for each fixture test. The dialogs are driven through their real
 * controls, found by numeric id, and expected message boxes are registered before the input that
 * raises them. The browser tests extend the same fixture with a helper that types a path, confirms
 * it and returns the browser's result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "lang/zek_texts.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "ui/control_id.h"
#include "ui/folder_browser.h"
#include "ui/folder_choice_dialog.h"
#include "ui/folder_path.h"
#include "ui/folder_tree_ctrl.h"

namespace {

namespace fs = std::filesystem;
using vlk::FindControl;
using vlk::MessageAnswer;

QString Q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// /tmp/.../Relais/Alt, /tmp/.../Relais/Neu, /tmp/.../Data and /tmp/.../data
class FolderDialogTest : public ::testing::Test {
protected:
    // QtApp() comes first because widgets need an application object. Data and data differ only in
    // case, so the fixture relies on a file system that keeps them apart; the ambiguity case
    // depends on both existing.
    FolderDialogTest()
    {
        testsupport::QtApp();
        fs::create_directories(root() / "Relais" / "Alt");
        fs::create_directories(root() / "Relais" / "Neu");
        fs::create_directories(root() / "Data");
        fs::create_directories(root() / "data");
        std::ofstream(root() / "Relais" / "liste.txt") << "x";
    }
    fs::path root() const { return dir.path(); }

    testsupport::TempDir dir;
    testsupport::ExpectedMessages messages;
};

TEST_F(FolderDialogTest, TypedPathsAreFoundExactlyThenByTheOnlyEntryOfOtherCase)
{
    // The selection is also checked after failed lookups, where it is the last folder that could
    // be matched; a path with a dot-dot part ends at "/" instead.
    struct Case {
        const char* what;
        fs::path typed;
        bool found;
        fs::path selected;
    };
    // DATA fits both Data and data, so the lookup stops at their parent, while data itself wins by
    // its exact spelling.
    const Case cases[] = {
        {"as spelled", root() / "Relais" / "Neu", true, root() / "Relais" / "Neu"},
        {"other case", root() / "relais" / "ALT", true, root() / "Relais" / "Alt"},
        {"trailing slash", root() / "Relais/", true, root() / "Relais"},
        {"two entries of other case", root() / "DATA", false, root()},
        {"one spelled exactly beside another case", root() / "data", true, root() / "data"},
        {"missing last part", root() / "Relais" / "Fehlt", false, root() / "Relais"},
        {"a file is no folder", root() / "Relais" / "liste.txt", false, root() / "Relais"},
        {"dot-dot part", root() / "Relais" / ".." / "Data", false, "/"},
    };
    // One tree serves the whole table, so a lookup must not depend on the selection left by the
    // one before.
    vlk::CFolderTreeCtrl tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tree.SelectPath(Q(c.typed)), c.found);
        EXPECT_EQ(tree.SelectedPath(), Q(c.selected));
    }
}

TEST(FolderPath, ExpandsTheHomeFolderAndChecksTheForm)
{
    // Outer blanks and the closing slash are dropped and ~ becomes the home folder, but a lone
    // slash must survive the trimming.
    EXPECT_EQ(vlk::ExpandFolderPath("  ~/relais/ "), QDir::homePath() + "/relais");
    EXPECT_EQ(vlk::ExpandFolderPath("/"), "/");
    // A name of 255 characters passes and one of 256 fails. The NUL is appended as a QChar because
    // a plain C string would end there.
    const std::pair<QString, bool> cases[] = {
        {"/srv/relais", true},      {"/", true},           {"relais", false},
        {"/srv//relais", false},    {"/srv/./x", false},   {"/srv/../x", false},
        {"/" + QString(256, 'n'), false}, {"/" + QString(255, 'n'), true},
        {QString("/a") + QChar(0) + "b", false},
    };
    for (const auto& [path, valid] : cases)
        EXPECT_EQ(vlk::IsValidFolderPath(path), valid) << path.left(40).toStdString();
}

TEST_F(FolderDialogTest, StartsAtTheWorkingDirectoryWhenNoPathIsGiven)
{
    vlk::CFolderChoiceDialog dialog(vlk::ZekResources(), {});
    EXPECT_EQ(dialog.windowTitle(), "Verzeichnisse");
    EXPECT_EQ(dialog.CurrentSelection(), QDir::currentPath());
    EXPECT_EQ(FindControl<QLabel>(&dialog, 1001)->text(), QDir::currentPath());
}

TEST_F(FolderDialogTest, AMissingTypedPathIsReportedAndSelectsWhatWasFound)
{
    vlk::CFolderChoiceDialog dialog(vlk::ZekResources(), Q(root()));
    auto* edit = FindControl<QLineEdit>(&dialog, 1003);
    auto* go = FindControl<QPushButton>(&dialog, 1002);

    edit->setText(Q(root() / "relais" / "neu"));
    go->click();
    EXPECT_EQ(dialog.CurrentSelection(), Q(root() / "Relais" / "Neu"));

    // The last two parts are both missing, so the dialog reports once and falls back to Relais,
    // the last folder that exists.
    messages.Expect(1447);
    edit->setText(Q(root() / "Relais" / "Fehlt" / "tiefer"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Whoops, this path does not exist!");
    EXPECT_EQ(messages.shown()[0].caption, "Setting the selection");
    EXPECT_EQ(dialog.CurrentSelection(), Q(root() / "Relais"));
    EXPECT_EQ(FindControl<QLabel>(&dialog, 1001)->text(), Q(root() / "Relais"));

    FindControl<QPushButton>(&dialog, 1004)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FolderDialogTest, CloseEndsWithoutAChoice)
{
    vlk::CFolderChoiceDialog dialog(vlk::ZekResources(), Q(root()));
    FindControl<QPushButton>(&dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

class FolderBrowserTest : public FolderDialogTest {
protected:
    // Runs the browser with the edit set to typed and OK pressed; its result.
    int Choose(const QString& typed)
    {
        testsupport::DialogDriver driver;
        // The typing is registered before Run() because Run() returns only once the dialog has
        // ended; Return in the edit is what confirms the path.
        driver.Expect([&](QDialog& dialog) {
            auto* edit = FindControl<QLineEdit>(&dialog, vlk::CFolderBrowser::kPathEditId);
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Held in the fixture so that a test can ask ChosenPath() afterwards; each call replaces
        // the browser of the call before.
        browser = std::make_unique<vlk::CFolderBrowser>(vlk::ZekResources(), "Zielverzeichnis ",
                                                        "Bitte wählen Sie das Zielverzeichnis.", Q(root()), nullptr);
        return browser->Run();
    }
    std::unique_ptr<vlk::CFolderBrowser> browser;
};

TEST_F(FolderBrowserTest, AnExistingTypedFolderIsChosen)
{
    EXPECT_EQ(Choose(Q(root() / "Relais" / "Alt")), 1);
    EXPECT_EQ(browser->ChosenPath(), Q(root() / "Relais" / "Alt"));
}

TEST_F(FolderBrowserTest, AMissingFolderIsCreatedOnlyWhenTheUserSaysYes)
{
    // Refusing gives -1 and must leave the disk untouched, down to the missing parent Neu.
    messages.Expect(vlk::zek_text::kAskCreateFolder, MessageAnswer::No);
    EXPECT_EQ(Choose(Q(root() / "Neu" / "Tiefer")), -1);
    EXPECT_FALSE(fs::exists(root() / "Neu"));
    EXPECT_EQ(messages.shown().back().text, "Das Verzeichnis \"" + Q(root() / "Neu" / "Tiefer") +
                                                "\" existiert nicht. Soll es angelegt werden?");

    messages.Expect(vlk::zek_text::kAskCreateFolder, MessageAnswer::Yes);
    EXPECT_EQ(Choose(Q(root() / "Neu" / "Tiefer")), 1);
    EXPECT_TRUE(fs::is_directory(root() / "Neu" / "Tiefer"));
    EXPECT_EQ(browser->ChosenPath(), Q(root() / "Neu" / "Tiefer"));
}

TEST_F(FolderBrowserTest, InvalidOrUncreatablePathsAreRefused)
{
    struct Case {
        const char* what;
        QString typed;
        std::uint32_t message;
        MessageAnswer answer;
    };
    // A path below liste.txt has a valid form, so the user is asked first; creating it then fails
    // because a file stands where a folder is needed, which raises a second message.
    const Case cases[] = {
        {"relative", "relais", vlk::zek_text::kInvalidFolderName, MessageAnswer::Ok},
        {"dot-dot", Q(root()) + "/Relais/../x", vlk::zek_text::kInvalidFolderName, MessageAnswer::Ok},
        {"a file", Q(root() / "Relais" / "liste.txt"), vlk::zek_text::kInvalidFolderName, MessageAnswer::Ok},
        {"below a file", Q(root() / "Relais" / "liste.txt" / "x"), vlk::zek_text::kAskCreateFolder,
         MessageAnswer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Expect(c.message, c.answer);
        if (c.message == vlk::zek_text::kAskCreateFolder)
            messages.Expect(vlk::zek_text::kFolderCreationFailed);
        EXPECT_EQ(Choose(c.typed), -1);
    }
}

TEST_F(FolderBrowserTest, ABlankEditMeansTheSelectedFolder)
{
    // Blanks count as no input, so the folder the browser started with is the result.
    EXPECT_EQ(Choose("   "), 1);
    EXPECT_EQ(browser->ChosenPath(), Q(root()));
}

}  // namespace
