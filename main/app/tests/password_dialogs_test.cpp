/*
 * Drives the password dialogs and the directory dialog, for the most part through main frame
 * commands, and then checks what reached the store. A test queues its dialog handler and expected
 * messages before it calls Execute, because the dialog is answered while the command is still
 * running. Inside a handler the controls are found by numeric id. Password checks finish off the
 * GUI thread, so a test waits for them between an edit or click and the assertion that depends on
 * the result. Stored results are read through newly built stores, not through the dialog.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "app/password_dialogs.h"
#include "commands/command_ids.h"
#include "lang/zek_texts.h"
#include "passwords/password_store.h"
#include "platform/registry.h"
#include "ui/control_id.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

using vlk::FindControl;

QLineEdit* Edit(QDialog& dialog, std::uint32_t id)
{
    return FindControl<QLineEdit>(&dialog, id);
}

QPushButton* Button(QDialog& dialog, std::uint32_t id)
{
    return FindControl<QPushButton>(&dialog, id);
}

// Types text into the edit and waits for the checks it starts.
void Type(QDialog& dialog, std::uint32_t edit, const QString& text)
{
    // setText replaces the whole content, so one call stands for a complete entry and not for
    // characters added to the old one.
    Edit(dialog, edit)->setText(text);
    WaitForChecks(dialog);
}

using PasswordDialogTest = ZekTest;

TEST_F(PasswordDialogTest, PermissionAsksForTheIGrPasswordOnceAndRevokesWithoutAsking)
{
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Passwortabfrage ");
        Edit(d, 1067)->setText("falsch");
        Button(d, 1)->click();
        WaitForChecks(d);
        EXPECT_TRUE(d.isVisible());
        // After a wrong password the dialog stays open with the rejected text selected, so that
        // typing simply overwrites it.
        EXPECT_EQ(Edit(d, 1067)->selectedText(), "falsch");
        Edit(d, 1067)->setText("qmv");
        Button(d, 1)->click();
        WaitForChecks(d);
    });
    messages.Expect(1450);
    ASSERT_TRUE(f.Execute(cmd::kIGrPermission));
    EXPECT_TRUE(Checked(cmd::kIGrPermission));
    EXPECT_EQ(messages.shown().at(0).text, "Failed to set Password!");

    // The same command now takes the permission away. No second handler is queued and runs() stays
    // at 1, which shows that revoking opened no dialog.
    ASSERT_TRUE(f.Execute(cmd::kIGrPermission));
    EXPECT_FALSE(Checked(cmd::kIGrPermission));
    EXPECT_EQ(dialogs.runs(), 1);
}

TEST_F(PasswordDialogTest, CancelLeavesThePermissionRevoked)
{
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) { Button(d, 2)->click(); });
    ASSERT_TRUE(f.Execute(cmd::kIGrPermission));
    EXPECT_FALSE(Checked(cmd::kIGrPermission));
}

TEST_F(PasswordDialogTest, ChangingTheIGrPasswordNeedsTheOldOneAndTheSameNewOneTwice)
{
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        QPushButton* ok = Button(d, 1);
        EXPECT_FALSE(ok->isEnabled());
        struct Step {
            std::uint32_t edit;
            const char* text;
            bool ok;
        };
        // The steps build on each other: each changes one field and the others keep their text.
        // After the fourth step the fields hold qmv, neu and neu, so OK is on; qmvx as the old
        // password turns it off and qmv turns it on again. Emptying 1071 and then 1072 leaves two
        // equal but empty entries, and OK stays off, so an empty new password is not accepted.
        const Step steps[] = {
            {1071, "neu", false},  // old password not typed yet
            {1070, "qmv", false},  // no repetition yet
            {1072, "NEU", false},  // differs in case
            {1072, "neu", true},   {1070, "qmvx", false}, {1070, "qmv", true},
            {1071, "", false},     {1072, "", false},     {1071, "neu", false},
            {1072, "neu", true},
        };
        for (const Step& s : steps) {
            Type(d, s.edit, s.text);
            EXPECT_EQ(ok->isEnabled(), s.ok) << s.edit << " " << s.text;
        }
        ok->click();
        WaitForChecks(d);
    });
    ASSERT_TRUE(f.Execute(cmd::kIGrPassword));
    // A store built after the dialog has closed finds the new password only if it was really
    // saved. The second check proves that the old one was replaced and not kept beside it.
    EXPECT_TRUE(CPasswordStore().CheckIGrPassword("neu"));
    EXPECT_FALSE(CPasswordStore().CheckIGrPassword("qmv"));
}

TEST_F(PasswordDialogTest, WithoutAWritePasswordOnlyInsertCanBeChosen)
{
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        // With no write password stored there is no old one to ask for, so its field is disabled.
        EXPECT_FALSE(Edit(d, 1070)->isEnabled());
        // Button 1 inserts a first password, 1076 changes the existing one and 1078 deletes it.
        // Without a stored password the last two stay off even when the new entries match.
        for (std::uint32_t id : {1u, 1076u, 1078u})
            EXPECT_FALSE(Button(d, id)->isEnabled()) << id;
        Type(d, 1071, "geheim");
        Type(d, 1072, "Geheim");
        EXPECT_FALSE(Button(d, 1)->isEnabled());
        Type(d, 1072, "geheim");
        EXPECT_TRUE(Button(d, 1)->isEnabled());
        EXPECT_FALSE(Button(d, 1076)->isEnabled());
        EXPECT_FALSE(Button(d, 1078)->isEnabled());
        Button(d, 1)->click();
        // The hash is made off the GUI thread: the dialog closes when it is stored.
        EXPECT_TRUE(d.isVisible());
        // Insert goes off as soon as it is clicked, so a second click cannot start another store
        // while the hash is being made.
        EXPECT_FALSE(Button(d, 1)->isEnabled());
        WaitForChecks(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    ASSERT_TRUE(f.Execute(cmd::kWritePassword));
    EXPECT_TRUE(CPasswordStore().CheckWritePassword("geheim"));
}

TEST_F(PasswordDialogTest, AWritePasswordIsChangedOrDeletedOnlyWithTheOldOne)
{
    // The password has to be stored before the command opens the dialog, as its presence decides
    // which fields and buttons are usable.
    ASSERT_TRUE(CPasswordStore().SetWritePassword("alt"));
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        EXPECT_TRUE(Edit(d, 1070)->isEnabled());
        Type(d, 1071, "neu");
        Type(d, 1072, "neu");
        EXPECT_FALSE(Button(d, 1)->isEnabled());  // a password exists: insert stays off
        EXPECT_FALSE(Button(d, 1076)->isEnabled());
        // The two new entries already match here, so the wrong old password is the only thing that
        // keeps change off.
        Type(d, 1070, "falsch");
        EXPECT_FALSE(Button(d, 1076)->isEnabled());
        EXPECT_FALSE(Button(d, 1078)->isEnabled());
        Type(d, 1070, "alt");
        EXPECT_TRUE(Button(d, 1076)->isEnabled());
        EXPECT_TRUE(Button(d, 1078)->isEnabled());
        Button(d, 1076)->click();
        WaitForChecks(d);
    });
    ASSERT_TRUE(f.Execute(cmd::kWritePassword));
    EXPECT_TRUE(CPasswordStore().CheckWritePassword("neu"));

    dialogs.Expect([](QDialog& d) {
        // The old password is now the one set by the first dialog. Deleting needs nothing else:
        // 1071 and 1072 are left untouched in this run.
        Type(d, 1070, "neu");
        EXPECT_TRUE(Button(d, 1078)->isEnabled());
        Button(d, 1078)->click();
        WaitForChecks(d);
    });
    ASSERT_TRUE(f.Execute(cmd::kWritePassword));
    EXPECT_FALSE(CPasswordStore().HasWritePassword());
}

// A delete that the store refuses is reported, and the dialog stays with
// the password still in place.
TEST_F(PasswordDialogTest, ADeleteTheStoreRefusesIsReportedAndKeepsTheDialog)
{
    ASSERT_TRUE(CPasswordStore().SetWritePassword("alt"));
    // A folder where the key's new file would go: no write gets through, whoever runs the test.
    std::filesystem::create_directories(env.machine_registry() / "software" / "vlk" / "vintra" / "prefs" /
                                        "@values.ini.new" / "x");
    CMainFrame& f = Start();
    dialogs.Expect([this](QDialog& d) {
        Type(d, 1070, "alt");
        messages.Expect(0);
        Button(d, 1078)->click();
        WaitForChecks(d);
        EXPECT_TRUE(d.isVisible());
        // An ASSERT inside the lambda leaves only the lambda, not the test. It is needed before
        // the index below, which would be out of range if no message had come.
        ASSERT_EQ(messages.shown().size(), 1u);
        const QString text = messages.shown()[0].text;
        EXPECT_TRUE(text.startsWith("Failed to set Registry! (")) << text.toStdString();
        // Delete is usable again after the failure, so the user can retry without typing the old
        // password once more.
        EXPECT_TRUE(Button(d, 1078)->isEnabled());
    });
    ASSERT_TRUE(f.Execute(cmd::kWritePassword));
    EXPECT_TRUE(CPasswordStore().CheckWritePassword("alt"));
}

// A password that cannot be read (here a value of another type) is no
// missing one: nothing asks for it, offers to insert one, or replaces it.
TEST_F(PasswordDialogTest, PasswordsThatCannotBeReadAreRefusedAndKeptAsTheyAre)
{
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, true, key), vlk::RegStatus::Ok);
    // The values exist but hold a number where the store keeps text. This has to be told apart
    // from a missing value: a missing I>> password is recreated from the initial one, which here
    // would overwrite what is stored.
    ASSERT_EQ(key.WriteDword(kIGrValue, 7), vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteDword(kWritePasswordValue, 7), vlk::RegStatus::Ok);
    CMainFrame& f = Start();
    for (const CommandId id : {cmd::kIGrPermission, cmd::kIGrPassword}) {
        messages.Expect(vlk::zek_text::kIGrPasswordUnreadable);
        ASSERT_TRUE(f.Execute(id));
    }
    messages.Expect(vlk::zek_text::kWritePasswordNotChanged);
    ASSERT_TRUE(f.Execute(cmd::kWritePassword));
    // Three commands ran and each was answered by a message alone; no password dialog was opened.
    EXPECT_EQ(dialogs.runs(), 0);
    EXPECT_FALSE(Checked(cmd::kIGrPermission));
    const QString text = messages.shown()[0].text;
    EXPECT_TRUE(text.startsWith("Das I>>-Passwort kann nicht gelesen werden (")) << text.toStdString();

    std::vector<std::string> store_messages;
    CPasswordStore store([&](const std::string& text) { store_messages.push_back(text); });
    EXPECT_FALSE(store.CheckIGrPassword("qmv"));
    EXPECT_EQ(store_messages.size(), 1u);
    std::uint32_t kept = 0;
    // The 7 written at the start is still there, so neither the commands nor the direct check
    // replaced the unreadable value.
    EXPECT_EQ(key.ReadDword(kIGrValue, kept), vlk::RegStatus::Ok);
    EXPECT_EQ(kept, 7u);
}

// While a changed old password is being checked, nothing it guards can be
// pressed.
TEST_F(PasswordDialogTest, ButtonsThatNeedTheOldPasswordWaitForItsCheck)
{
    ASSERT_TRUE(CPasswordStore().SetWritePassword("alt"));
    // The dialog is built directly, without the main frame, so the test itself decides when to
    // wait and can look at the buttons while a check is still running.
    CWritePasswordDialog d;
    Type(d, 1070, "alt");
    ASSERT_TRUE(Button(d, 1078)->isEnabled());
    // Plain setText is used here, not Type, because Type would wait for the check. Delete was on
    // for alt and must go off at the edit itself, before altx has been found wrong.
    Edit(d, 1070)->setText("altx");
    EXPECT_FALSE(Button(d, 1078)->isEnabled());
    WaitForChecks(d);
    EXPECT_FALSE(Button(d, 1078)->isEnabled());
}

TEST_F(PasswordDialogTest, TheWritePromptEnablesOkForGoodOnceThePasswordIsRight)
{
    ASSERT_TRUE(CPasswordStore().SetWritePassword("geheim"));
    CWritePasswordPrompt d;
    EXPECT_EQ(d.windowTitle(), "Passwortabfrage ");
    EXPECT_FALSE(Button(d, 1)->isEnabled());
    Type(d, 1079, "gehei");
    EXPECT_FALSE(Button(d, 1)->isEnabled());
    Type(d, 1079, "geheim");
    EXPECT_TRUE(Button(d, 1)->isEnabled());
    // A right password is remembered: OK stays on although geheimx would not pass by itself. The
    // entry one letter short, gehei, did not enable it.
    Type(d, 1079, "geheimx");
    EXPECT_TRUE(Button(d, 1)->isEnabled());
    EXPECT_EQ(Button(d, 2)->text(), "Schliesen");
}

}  // namespace
}  // namespace zek::test

namespace zek::test {
namespace {

TEST_F(ZekTest, TheDirectoryDialogStartsAtTheParameterDirectoryAndStoresTheChoice)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Relais" / "Neu");
    ASSERT_TRUE(CPasswordStore().SetParameterDirectory((dir.path() / "Relais").string()));
    CMainFrame& f = Start();
    dialogs.Expect([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Verzeichnisse");
        EXPECT_EQ(vlk::FindControl<QLabel>(&d, 1001)->text(), QString::fromStdString((dir.path() / "Relais").string()));
        // The path is typed in lower case while the folders on disk are Relais and Neu. The store
        // must end up with the spelling on disk, so relais/neu is expected back as Relais/Neu.
        const QString typed = QString::fromStdString((dir.path() / "relais" / "neu").string());
        vlk::FindControl<QLineEdit>(&d, 1003)->setText(typed);
        vlk::FindControl<QPushButton>(&d, 1002)->click();
        vlk::FindControl<QPushButton>(&d, 1004)->click();
    });
    ASSERT_TRUE(f.Execute(cmd::kDirectories));
    EXPECT_EQ(CPasswordStore().GetParameterDirectory(), (dir.path() / "Relais" / "Neu").string());

    // Leaving through button 2 must keep the directory stored by the first run.
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 2)->click(); });
    ASSERT_TRUE(f.Execute(cmd::kDirectories));
    EXPECT_EQ(CPasswordStore().GetParameterDirectory(), (dir.path() / "Relais" / "Neu").string());
}

}  // namespace
}  // namespace zek::test
