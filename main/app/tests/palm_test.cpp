// The handheld in the main program, on a handheld folder of the test's own.
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>

#include <filesystem>
#include <fstream>

#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "device/palm_client.h"
#include "documents/zek_doc.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "palmcallwire/handheld_folder.h"
#include "ui/control_id.h"
#include "ui/folder_browser.h"
#include "ui/multi_tree.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

namespace fs = std::filesystem;
using namespace cmd;


// Builds a set of hardware type 3 and range 2 that differs between tests in byte 2 alone. A test
// can therefore tell by that byte, say 12 against 20, which set came back from the store or from a
// file.
vlk::dt_parameter Block(std::uint8_t i_factor)
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, 3);
    p.block[2] = i_factor;
    p.range_type = 2;
    return p;
}

// Gives each test a handheld folder and a PC folder under the test's own root. Store and Stored
// reach the handheld through a client of their own, past the main window, so a test can compare
// what the store holds with what PalmItems reads from the tree.
class PalmTest : public ZekTest {
protected:
    PalmTest()
    {
        fs::create_directories(handheld());
        fs::create_directories(pc());
        // EXPECT and not ASSERT, because ASSERT returns from its function with a value and cannot
        // be used in a constructor.
        EXPECT_EQ(palm::SetHandheldFolder(handheld()), vlk::RegStatus::Ok);
    }
    fs::path handheld() const { return env.root() / "handheld"; }
    fs::path pc() const { return env.root() / "pc"; }

    // Tests call this while no handheld is connected, so the sets are there when ConnectPalm fills
    // the tree. A failed ASSERT ends only this helper; the name in the message tells which set it
    // was.
    void Store(const std::string& name, std::uint8_t i_factor = 12)
    {
        CPalmClient client;
        ASSERT_TRUE(client.WriteSet(name, Block(i_factor))) << name;
    }
    // Lists the names in the store's own order; sets are numbered from 1. A count that cannot be
    // read gives an empty list, and a name that cannot be read appears as "?", so a comparison
    // shows its position.
    std::vector<std::string> Stored()
    {
        CPalmClient client;
        std::vector<std::string> names;
        for (std::uint16_t i = 1; i <= client.GetSetCount().value_or(0); ++i)
            names.push_back(client.GetSetName(i).value_or("?"));
        return names;
    }
    // Gives the names in tree order. The list is empty both without a handheld branch and with a
    // bare one, so a test that must tell these apart looks for PalmRoot itself.
    QStringList PalmItems()
    {
        QStringList texts;
        if (QStandardItem* root = frame().workspace_bar().FindItemByData(ItemData::PalmRoot))
            for (int i = 0; i < root->rowCount(); ++i)
                texts << root->child(i)->text();
        return texts;
    }
    void ConnectPalm()
    {
        ASSERT_TRUE(frame().Execute(kMenuPalmConnect));
        ASSERT_EQ(frame().connection_state(), ConnectionState::Palm);
    }
    // A text that is not in the tree gives an invalid index. The search goes by text alone, so it
    // is no way to pick between two items of the same name.
    QModelIndex Item(const QString& text)
    {
        QStandardItem* item = frame().workspace_bar().FindItemByText(text);
        return item ? item->index() : QModelIndex();
    }
    // Clears every earlier mark first, so exactly the named items are marked afterwards. The
    // current item is a separate matter, which tests set with setCurrentIndex before they run a
    // command on the marked sets.
    void Mark(std::initializer_list<QString> texts)
    {
        vlk::CMultiTree& tree = frame().workspace_bar().tree();
        tree.MarkAll(false);
        for (const QString& text : texts)
            tree.SetItemState(Item(text), vlk::CMultiTree::kMarked, vlk::CMultiTree::kMarked);
    }

    testsupport::ExpectedFileChoices choices;
};

TEST_F(PalmTest, ConnectShowsTheStoredSetsOrABareBranchOrNoHandheld)
{
    Start();
    ConnectPalm();  // no set file yet: a handheld without sets
    EXPECT_NE(frame().workspace_bar().FindItemByData(ItemData::PalmRoot), nullptr);
    EXPECT_TRUE(PalmItems().isEmpty());
    ASSERT_TRUE(frame().Execute(kPalmDisconnect));
    EXPECT_EQ(frame().workspace_bar().FindItemByData(ItemData::PalmRoot), nullptr);

    for (const char* name : {"Abzweig 1", "Abzweig 2", "Trafo"})
        Store(name);
    ConnectPalm();
    EXPECT_EQ(PalmItems(), (QStringList{"Abzweig 1", "Abzweig 2", "Trafo"}));
    // While the handheld is connected, the command to connect a relay is disabled.
    EXPECT_FALSE(Enabled(kConnect));
    frame().Execute(kPalmDisconnect);

    // An empty path takes the handheld folder away, so the next connect ends in a message and
    // leaves the program unconnected.
    ASSERT_EQ(palm::SetHandheldFolder({}), vlk::RegStatus::Ok);
    messages.Expect(57367);
    frame().Execute(kPalmConnect);
    EXPECT_EQ(frame().connection_state(), ConnectionState::None);
}

TEST_F(PalmTest, CopyingPcFilesSkipsATakenNameOnceAndKeepsTheSetBytes)
{
    // The stored b.zek carries 20 in byte 2 and the PC file of that name 12, so the check at the
    // end shows which of them survived.
    Store("b.zek", 20);
    for (const char* name : {"a.zek", "b.zek", "c.zek"})
        ASSERT_EQ(vlk::WriteParameterFile(pc() / name, Block(12)), vlk::ParameterFileWrite::Ok);
    Start();
    ConnectPalm();
    choices.Expect({Q(pc() / "a.zek"), Q(pc() / "b.zek"), Q(pc() / "c.zek")});
    messages.Expect(57353);
    ASSERT_TRUE(frame().Execute(kMenuPcToPalm));
    // b.zek was in the store before the copy and keeps first place; a.zek and c.zek follow in the
    // order chosen. The taken name in the middle does not stop the copy.
    EXPECT_EQ(PalmItems(), (QStringList{"b.zek", "a.zek", "c.zek"}));
    vlk::dt_parameter read;
    ASSERT_TRUE(CPalmClient().ReadSet("a.zek", read));
    // Only the first eight bytes are compared, as the handheld keeps no more. The temporary
    // Block(12) lives until the whole expression is done, so its iterator stays valid.
    EXPECT_TRUE(std::equal(read.block.begin(), read.block.begin() + 8, Block(12).block.begin()));
    ASSERT_TRUE(CPalmClient().ReadSet("b.zek", read));
    EXPECT_EQ(read.block[2], 20);  // the set already there stays
}

// A file name too long for the handheld is adapted like any other; a file
// that is no parameter file is told once, and the copy stops there.
TEST_F(PalmTest, CopyingAdaptsALongNameAndTellsAWrongFileOnce)
{
    // The name has 124 characters and arrives as the first 32, so the ".zek" at its end is cut off
    // as well.
    const std::string long_name = std::string(120, 'x') + ".zek";
    ASSERT_EQ(vlk::WriteParameterFile(pc() / long_name, Block(12)), vlk::ParameterFileWrite::Ok);
    std::ofstream(pc() / "kaputt.zek") << "keine Parameter";
    ASSERT_EQ(vlk::WriteParameterFile(pc() / "danach.zek", Block(12)), vlk::ParameterFileWrite::Ok);
    Start();
    ConnectPalm();
    // The order matters: the long name shows the adapting, the wrong file stops the copy, and the
    // good file after it proves the stop by staying off the handheld.
    choices.Expect({Q(pc() / long_name), Q(pc() / "kaputt.zek"), Q(pc() / "danach.zek")});
    messages.Expect(57348);
    messages.Expect(57352);
    ASSERT_TRUE(frame().Execute(kMenuPcToPalm));
    EXPECT_EQ(PalmItems(), (QStringList{QString(32, 'x')}));
}

TEST_F(PalmTest, SetsCopiedToThePcNeverLeaveTheChosenFolder)
{
    // Set names become file names on the PC. "../x" would climb out of the chosen folder and "a/b"
    // would need a folder below it; only "gut" is a plain name.
    Store("../x");
    Store("a/b");
    Store("gut");
    Start();
    ConnectPalm();
    Mark({"../x", "a/b", "gut"});
    frame().workspace_bar().tree().setCurrentIndex(Item("gut"));
    // The target lies one level below pc(), so a file written through "../x" would land in pc()
    // and be found by the walk at the end.
    const fs::path target = pc() / "ziel";
    fs::create_directories(target);
    dialogs.Expect([&](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, vlk::CFolderBrowser::kPathEditId)->setText(Q(target));
        auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ok->click();
    });
    // One message for each of the two refused names; the third set is still copied.
    messages.Expect(vlk::zek_text::kUnsafeSetName);
    messages.Expect(vlk::zek_text::kUnsafeSetName);
    ASSERT_TRUE(frame().Execute(kMenuPalmToPc));
    EXPECT_TRUE(fs::exists(target / "gut"));
    EXPECT_FALSE(fs::exists(pc() / "x"));
    EXPECT_FALSE(fs::exists(target / "a"));
    std::vector<fs::path> written;
    // The walk starts at pc() and not at the target, to catch files beside it as well. A folder is
    // visited before its contents, so the order expected below is certain.
    for (const auto& entry : fs::recursive_directory_iterator(pc()))
        written.push_back(entry.path());
    EXPECT_EQ(written, std::vector<fs::path>({target, target / "gut"}));
}

// The file holds the block as the set gives it, the checksum byte too
// (the handheld keeps bytes 0..7; no sum is computed on the way).
TEST_F(PalmTest, ASetCopiedToThePcKeepsItsBytes)
{
    Store("Eins", 20);
    vlk::dt_parameter set;
    // The reference is the set as the store gives it back, not Block(20), because the bytes after
    // the first eight need not survive the store.
    ASSERT_TRUE(CPalmClient().ReadSet("Eins", set));
    Start();
    ConnectPalm();
    Mark({"Eins"});
    frame().workspace_bar().tree().setCurrentIndex(Item("Eins"));
    const fs::path target = pc() / "ziel";
    fs::create_directories(target);
    dialogs.Expect([&](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, vlk::CFolderBrowser::kPathEditId)->setText(Q(target));
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(frame().Execute(kMenuPalmToPc));
    vlk::dt_parameter read;
    ASSERT_EQ(vlk::ReadParameterFile(target / "Eins", read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read.block, set.block);
}

// A file of the same name in the chosen folder is replaced only on Yes.
TEST_F(PalmTest, CopyingToThePcAsksBeforeReplacingAFile)
{
    Store("Eins", 20);
    Store("Zwei", 20);
    const fs::path target = pc() / "ziel";
    fs::create_directories(target);
    // Three bytes that are no parameter set, so the file's size alone shows later whether it was
    // replaced.
    std::ofstream(target / "Eins") << "alt";
    Start();
    ConnectPalm();
    // Runs one copy of both sets and queues a single question. The dialog handler may capture by
    // reference, since it is called within Execute while the locals still live.
    const auto copy = [&](vlk::MessageAnswer answer) {
        Mark({"Eins", "Zwei"});
        frame().workspace_bar().tree().setCurrentIndex(Item("Eins"));
        dialogs.Expect([&](QDialog& d) {
            vlk::FindControl<QLineEdit>(&d, vlk::CFolderBrowser::kPathEditId)->setText(Q(target));
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        messages.Expect(vlk::zek_text::kAskReplaceFile, answer);
        ASSERT_TRUE(frame().Execute(kMenuPalmToPc));
    };
    copy(vlk::MessageAnswer::No);
    EXPECT_EQ(fs::file_size(target / "Eins"), 3u) << "kept on No";
    // No holds for the one file it was asked about: Zwei, which had no file yet, is copied all the
    // same.
    vlk::dt_parameter read;
    ASSERT_EQ(vlk::ReadParameterFile(target / "Zwei", read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read.block[2], 20);

    // The first pass created Zwei, so the second asks twice. This is the additional answer; copy
    // queues the other one.
    messages.Expect(vlk::zek_text::kAskReplaceFile, vlk::MessageAnswer::Yes);  // both files are there now
    copy(vlk::MessageAnswer::Yes);
    ASSERT_EQ(vlk::ReadParameterFile(target / "Eins", read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read.block[2], 20);
}

// Open handheld sets are closed, on Yes, before the handheld goes; on No
// the handheld stays.
TEST_F(PalmTest, DisconnectAsksToCloseTheOpenHandheldSets)
{
    Store("Eins");
    Start();
    ConnectPalm();
    // Emitting the signal stands for the user activating the item in the tree, which opens the
    // set.
    emit frame().workspace_bar().ItemActivated(frame().workspace_bar().FindItemByText("Eins"));
    ASSERT_NE(app->state().open_sets.Find(DocKind::PalmSet, "Eins"), nullptr);
    // After No both the connection and the open set must be unchanged; after Yes, further down,
    // the set, the branch and the connection go together.
    messages.Expect(57357, vlk::MessageAnswer::No);
    frame().Execute(kPalmDisconnect);
    EXPECT_EQ(frame().connection_state(), ConnectionState::Palm);
    EXPECT_NE(app->state().open_sets.Find(DocKind::PalmSet, "Eins"), nullptr);

    messages.Expect(57357, vlk::MessageAnswer::Yes);
    ASSERT_TRUE(frame().Execute(kPalmDisconnect));
    EXPECT_EQ(app->state().open_sets.Find(DocKind::PalmSet, "Eins"), nullptr);
    EXPECT_EQ(frame().workspace_bar().FindItemByData(ItemData::PalmRoot), nullptr);
}

TEST_F(PalmTest, DeleteActsOnMarkedHandheldSetsOnlyAndAsksForOpenOnes)
{
    Store("Parameter");
    Store("Eins");
    Store("Zwei");
    Start();
    ConnectPalm();
    // A relay item of the same name as a handheld set is marked too.
    frame().workspace_bar().AddRelayBranch(3);
    emit frame().workspace_bar().ItemActivated(frame().workspace_bar().FindItemByText("Eins"));
    auto* eins = app->state().open_sets.Find(DocKind::PalmSet, "Eins");
    ASSERT_NE(eins, nullptr);
    // Eins is open and changed, which is why a second question is expected for it; Zwei is not
    // open.
    eins->MarkChanged(true);
    frame().workspace_bar().tree().MarkAll(false);
    // Found by its data and not its text, because the relay item and the handheld set are both
    // called "Parameter".
    const QModelIndex relay_set = frame().workspace_bar().FindItemByData(ItemData::RelayParameters)->index();
    frame().workspace_bar().tree().SetItemState(relay_set, vlk::CMultiTree::kMarked, vlk::CMultiTree::kMarked);
    frame().workspace_bar().tree().SetItemState(Item("Eins"), vlk::CMultiTree::kMarked, vlk::CMultiTree::kMarked);
    frame().workspace_bar().tree().SetItemState(Item("Zwei"), vlk::CMultiTree::kMarked, vlk::CMultiTree::kMarked);
    frame().workspace_bar().tree().setCurrentIndex(Item("Zwei"));
    // Yes to the first question lets the deletion go ahead, No to the second spares the open set.
    // So only Zwei goes: Eins was kept by the answer, and the handheld's "Parameter" was never
    // marked.
    messages.Expect(57358, vlk::MessageAnswer::Yes);
    messages.Expect(57359, vlk::MessageAnswer::No);
    ASSERT_TRUE(frame().Execute(kMenuPalmDelete));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Parameter", "Eins"}));
    EXPECT_EQ(PalmItems(), (QStringList{"Parameter", "Eins"}));
    // Enter at a question that deletes keeps the sets.
    ASSERT_EQ(messages.shown().size(), 2u);
    // The answers above come from the test, so the default button has to be read from each
    // recorded request.
    for (const vlk::CMessageRequest& question : messages.shown())
        EXPECT_EQ(question.default_button, QMessageBox::No) << question.text_id;
}

TEST_F(PalmTest, RenameToATakenNameIsRefusedAndAnAdaptedNameIsShownFirst)
{
    Store("Alt");
    Store("Neu");
    Start();
    ConnectPalm();
    frame().workspace_bar().tree().setCurrentIndex(Item("Alt"));
    ASSERT_TRUE(Enabled(kPalmRename));
    dialogs.Expect([](QDialog& d) {
        // No override cursor at all is fine too; only a wait cursor showing while the dialog is
        // open would fail.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        EXPECT_TRUE(!cursor || cursor->shape() != Qt::WaitCursor) << "the user is asked, not kept waiting";
        vlk::FindControl<QLineEdit>(&d, 1107)->setText("Neu");
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    // The refused name brings two messages, and the store keeps both sets under their old names.
    messages.Expect(57349);
    messages.Expect(57351);
    frame().Execute(kPalmRename);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Alt", "Neu"}));

    // Forty characters are cut to 32. The first click on OK only adapts the text and leaves the
    // dialog open, so a second click is needed to accept what is now shown.
    const std::string long_name(40, 'n');
    dialogs.Expect([&](QDialog& d) {
        auto* edit = vlk::FindControl<QLineEdit>(&d, 1107);
        edit->setText(QString::fromStdString(long_name));
        vlk::FindControl<QPushButton>(&d, 1)->click();
        EXPECT_EQ(edit->text().size(), 32);  // adapted and shown; the dialog stays
        EXPECT_TRUE(d.isVisible());
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    // Raised by the first click, while the dialog handler is still running, so it must be queued
    // before Execute.
    messages.Expect(57348);
    frame().Execute(kMenuPalmRename);
    // The renamed set keeps the first place that Alt had.
    EXPECT_EQ(Stored(), (std::vector<std::string>{std::string(32, 'n'), "Neu"}));
    EXPECT_EQ(PalmItems(), (QStringList{QString(32, 'n'), "Neu"}));
}

// Names the store holds as bytes that are no UTF-8 are shown as Latin-1 and
// given back to the store as they were: the set opens, saves, copies to a
// file of the same bytes, is renamed and deleted.
TEST_F(PalmTest, ANameThatIsNoUtf8KeepsItsBytesFromStoreToStore)
{
    // A lone E4 byte at the end of a string starts a UTF-8 sequence that is never completed, so
    // the name cannot be read as UTF-8. The second name below is valid UTF-8, and both kinds must
    // work side by side.
    const std::string latin1 = "Trafo \xE4";  // "Trafo ä" in Latin-1
    Store(latin1, 20);
    Store("Feld \xC3\xBC");  // "Feld ü" in UTF-8
    Start();
    ConnectPalm();
    EXPECT_EQ(PalmItems(), (QStringList{QString::fromUtf8("Trafo \xC3\xA4"), QString::fromUtf8("Feld \xC3\xBC")}));

    // From here on two spellings are in use: shown is what the tree and the open sets go by,
    // latin1 the bytes that the store and the file on disk carry.
    const QString shown = QString::fromUtf8("Trafo \xC3\xA4");
    emit frame().workspace_bar().ItemActivated(frame().workspace_bar().FindItemByText(shown));
    CZEKDoc* set = app->state().open_sets.Find(DocKind::PalmSet, shown);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->parameters().block[2], 20);
    set->parameters().block[2] = 30;
    set->MarkChanged(true);
    ASSERT_TRUE(frame().Execute(kMenuPalmSave));
    vlk::dt_parameter read;
    // Asking by the raw bytes proves that saving went to the same set and not to a new one under a
    // converted name.
    ASSERT_TRUE(CPalmClient().ReadSet(latin1, read));
    EXPECT_EQ(read.block[2], 30);
    // The set is closed with its change already saved, so no question is queued for it.
    ASSERT_TRUE(frame().Execute(kMenuPalmClose));

    const fs::path target = pc() / "ziel";
    fs::create_directories(target);
    Mark({shown});
    frame().workspace_bar().tree().setCurrentIndex(Item(shown));
    dialogs.Expect([&](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, vlk::CFolderBrowser::kPathEditId)->setText(Q(target));
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(frame().Execute(kMenuPalmToPc));
    // On Linux a path takes these bytes as they are, so this checks the exact file name and not
    // just how it looks.
    EXPECT_TRUE(fs::exists(target / latin1));

    frame().workspace_bar().tree().setCurrentIndex(Item(shown));
    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, 1107)->setText("Trafo neu");
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    ASSERT_TRUE(frame().Execute(kMenuPalmRename));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Trafo neu", "Feld \xC3\xBC"}));  // renamed in its place

    Mark({QString::fromUtf8("Feld \xC3\xBC")});
    frame().workspace_bar().tree().setCurrentIndex(Item(QString::fromUtf8("Feld \xC3\xBC")));
    // One question is enough here, as the set is not open.
    messages.Expect(57358, vlk::MessageAnswer::Yes);
    ASSERT_TRUE(frame().Execute(kMenuPalmDelete));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Trafo neu"}));
}

// A caption is the command's name, not its menu entry.
TEST_F(PalmTest, TheFolderDialogIsCaptionedWithoutTheMenusEllipsis)
{
    Start();
    dialogs.Expect([](QDialog& d) {
        EXPECT_FALSE(d.windowTitle().isEmpty());
        EXPECT_FALSE(d.windowTitle().contains("...")) << d.windowTitle().toStdString();
        EXPECT_FALSE(d.windowTitle().contains('&'));
        // The dialog is cancelled, yet Execute below still answers true: the command ran.
        d.reject();
    });
    ASSERT_TRUE(frame().Execute(kPalmFolder));
}

TEST_F(PalmTest, AnOpenedSetIsSavedInItsPlace)
{
    Store("Abzweig", 12);
    Start();
    ConnectPalm();
    emit frame().workspace_bar().ItemActivated(frame().workspace_bar().FindItemByText("Abzweig"));
    CZEKDoc* set = app->state().open_sets.Find(DocKind::PalmSet, "Abzweig");
    ASSERT_NE(set, nullptr);
    // Type 3 and the 12 in byte 2 are what Block wrote, so the document was filled from the store.
    EXPECT_EQ(set->parameters().hardware_type, 3);
    EXPECT_EQ(set->parameters().block[2], 12);
    EXPECT_FALSE(Enabled(kPalmSave));
    // Writing to the block does not itself mark the document as changed, so MarkChanged follows;
    // before it, Save is disabled.
    set->parameters().block[2] = 30;
    set->MarkChanged(true);
    ASSERT_TRUE(frame().Execute(kMenuPalmSave));
    EXPECT_FALSE(set->IsChanged());
    vlk::dt_parameter read;
    // Read through a new client, so the value comes from the store and not from the open document.
    ASSERT_TRUE(CPalmClient().ReadSet("Abzweig", read));
    EXPECT_EQ(read.block[2], 30);
}

}  // namespace
}  // namespace zek::test
