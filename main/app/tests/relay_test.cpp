// The main program with a relay: the whole chain for real (a private bus,
// the frame hub and the serial line server by activation, relay-sim on a
// pseudo-terminal, the client libraries loaded by name).
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "dbus/clients.h"
#include "device/relay_operations.h"
#include "documents/texts.h"
#include "documents/zek_doc.h"
#include "documents/zek_doc_ausloesewerte.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "models/records_table_model.h"
#include "passwords/password_store.h"
#include "platform/registry.h"
#include "records/recorder.h"
#include "relay/relay_link.h"
#include "rpc_basis/rpc_result.h"
#include "testsupport/chain_fixture.h"
#include "ui/control_id.h"
#include "ui/multi_tree.h"
#include "ui/separator_list_ctrl.h"
#include "views/child_frame.h"
#include "views/records_window.h"
#include "views/view_parameter.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

namespace fs = std::filesystem;
using namespace cmd;
using Block = std::array<std::uint8_t, 16>;

// A type-3 block of the relay: range 2 code, definite time, I> 1.2 ...
constexpr const char* kRelayBlock = "1400062e1f0603040000000000000074";
constexpr const char* kTripRecord = "e8030000d007f40118ee";

class RelayTest : public ZekTest {
protected:
    // The chain is up before Start() brings up the program that uses it. A failed ASSERT leaves
    // only this helper, not the test that called it, and then no frame has been started. The extra
    // arguments go to the simulator behind the fixed ones.
    void StartChain(const std::string& block = kRelayBlock, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"--hardware", "3", "--block", block, "--trip", kTripRecord};
        args.insert(args.end(), more.begin(), more.end());
        chain_ = std::make_unique<chain::Chain>(chain::Relay{24, args});
        ASSERT_TRUE(chain_->ConnectLine());
        Start();
    }

    // Waiting runs the event loop, so the answers of the relay can arrive and the job can end.
    // Without it busy() would never change. The limit is 120000 ms, two minutes.
    static void WaitIdle(CMainFrame& f)
    {
        ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.relay().busy(); }, 120000));
    }

    void Connect()
    {
        ASSERT_TRUE(frame().Execute(kConnect));
        WaitIdle(frame());
        ASSERT_EQ(frame().connection_state(), ConnectionState::Relay);
    }

    // A double-click on the relay's item, and the read that follows.
    CZEKDoc& Open(const QString& text)
    {
        // A function that returns a reference cannot use ASSERT, so a missing item is reported but
        // does not stop the test here. The text has to name an item that is in the tree.
        QStandardItem* item = frame().workspace_bar().FindItemByText(text);
        EXPECT_NE(item, nullptr);
        emit frame().workspace_bar().ItemActivated(item);
        WaitIdle(frame());
        // The document is taken from the window in front, which is the one the double-click opened
        // or brought forward. The cast is not checked; callers use the reference only after
        // opening Parameter and ignore it for the trip values.
        return static_cast<CZEKDoc&>(qobject_cast<CChildFrame*>(frame().mdi_area().currentSubWindow())->document());
    }

    // The relay's set with I> changed to 1.5 x Is (code 12), not yet written.
    static void Change(CZEKDoc& set)
    {
        set.parameters().block[2] = 12;
        set.MarkChanged(true);
    }
    CZEKDoc& OpenChanged()
    {
        CZEKDoc& set = Open("Parameter");
        Change(set);
        return set;
    }

    std::string Rows() { return ActiveRows(frame()); }

    // Answers the I>> password prompt with the initial password.
    static void GiveIGrPassword(QDialog& d)
    {
        vlk::FindControl<QLineEdit>(&d, 1067)->setText("qmv");
        vlk::FindControl<QPushButton>(&d, 1)->click();
        WaitForChecks(d);
    }

    // Writes the active set with the relay in this fault mode; the text of
    // the one message (1453) that the failed write shows.
    QString FailedWrite(const std::string& fault)
    {
        chain_->Control(fault);
        messages.Expect(1453);
        EXPECT_TRUE(frame().Execute(kRelaySave));
        WaitIdle(frame());
        EXPECT_EQ(messages.shown().size(), 1u);
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }

    // A PC file of the type's defaults in range 2, in the test's folder.
    fs::path DefaultsFile(const std::string& name, std::int32_t hardware_type, vlk::dt_parameter& file)
    {
        vlk::SetDefaultParameters(file, hardware_type);
        file.range_type = 2;
        const fs::path path = env.root() / name;
        EXPECT_EQ(vlk::WriteParameterFile(path, file), vlk::ParameterFileWrite::Ok);
        return path;
    }

    // Runs the command line program as a process of its own. A status other than 0 fails the test
    // and shows the error output, but the text is returned all the same.
    std::string Zekctl(std::vector<std::string> args)
    {
        args.insert(args.begin(), (testsupport::BuildBin() / "zekctl").string());
        const auto result = testsupport::Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // A double-click on the view's row with this parameter-table number.
    void EditRow(int parameter_row)
    {
        // Finds the row by the number stored with it and not by its position, since the list holds
        // only the rows of the hardware type. The window in front must be the parameter view. The
        // edit dialog opens while the signal is being sent, so its handler has to be queued before
        // this call.
        auto* child = qobject_cast<CChildFrame*>(frame().mdi_area().currentSubWindow());
        auto& view = static_cast<CViewParameter&>(child->view());
        QAbstractItemModel& m = *view.list().model();
        for (int row = 0; row < m.rowCount(); ++row) {
            if (m.index(row, 0).data(Qt::UserRole).toInt() != parameter_row)
                continue;
            view.list().setCurrentIndex(m.index(row, 0));
            emit view.list().activated(m.index(row, 0));
            return;
        }
        ADD_FAILURE() << "no row " << parameter_row;
    }

    // A member of the derived fixture is destroyed before the members of ZekTest.
    std::unique_ptr<chain::Chain> chain_;
};

// The texts of both views are kept while the program is connected. The command line program reads
// the same relay only after the program has let go of it, and both ways must give the same text.
TEST_F(RelayTest, ConnectShowsTheRelayWhoseParametersAndTripValuesAreThoseZekctlReads)
{
    StartChain();
    EXPECT_FALSE(Enabled(kDisconnect));
    Connect();
    EXPECT_FALSE(Enabled(kConnect));
    EXPECT_FALSE(Enabled(kPalmConnect));
    EXPECT_TRUE(Enabled(kDisconnect));
    QStandardItem* root = frame().workspace_bar().FindItemByData(ItemData::RelayRoot);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), "ZEK");
    ASSERT_EQ(root->rowCount(), 2);
    EXPECT_EQ(root->child(0)->text(), "Parameter");
    EXPECT_EQ(root->child(1)->text(), "Ausloesewerte");

    CZEKDoc& parameters = Open("Parameter");
    EXPECT_EQ(parameters.title(), "Parameter  ZEK");
    EXPECT_FALSE(parameters.IsChanged());
    const std::string shown = Rows();
    Open("Ausloesewerte");
    const std::string trip = Rows();
    EXPECT_EQ(Open("Parameter").title(), "Parameter  ZEK");  // brought forward, not read again

    ASSERT_TRUE(frame().Execute(kDisconnect));
    WaitIdle(frame());
    EXPECT_EQ(frame().connection_state(), ConnectionState::None);
    EXPECT_EQ(frame().workspace_bar().FindItemByData(ItemData::RelayRoot), nullptr);
    // Windows of another kind may stay open after the disconnect, but no parameter set of the
    // relay may.
    EXPECT_TRUE(frame().mdi_area().subWindowList().isEmpty() ||
                !app->state().open_sets.AnyOfKind(DocKind::RelayParameters));
    EXPECT_EQ(shown, Zekctl({"read"}));
    EXPECT_EQ(trip, Zekctl({"trip"}));
}

// While the relay connect is on its way the handheld cannot connect either.
TEST_F(RelayTest, TheHandheldWaitsWhileTheRelayConnects)
{
    StartChain();
    // Execute returns while the connect is still running, so the two checks that follow see the
    // state in between. After WaitIdle the handheld is still locked, then because the relay is
    // connected.
    ASSERT_TRUE(frame().Execute(kConnect));
    EXPECT_FALSE(Enabled(kPalmConnect));
    EXPECT_FALSE(Enabled(kMenuPalmConnect));
    WaitIdle(frame());
    EXPECT_EQ(frame().connection_state(), ConnectionState::Relay);
    EXPECT_FALSE(Enabled(kPalmConnect));
}

// Goes through the save twice, first with the password prompt cancelled and then with the right
// password. Only the second may reach the relay.
TEST_F(RelayTest, AWriteUnderThePasswordReachesTheRelayAndIsReadBack)
{
    StartChain();
    ASSERT_TRUE(CPasswordStore().SetWritePassword("geheim"));  // in the chain's settings
    Connect();
    CZEKDoc& set = Open("Parameter");
    EXPECT_FALSE(Enabled(kRelaySave));
    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, 1099)->setText("1,5");
        vlk::FindControl<QPushButton>(&d, 1054)->click();
    });
    EditRow(2);  // I>
    // The third byte of kRelayBlock is 06, so 12 can only come from the edit. It is typed as 1,5
    // with a decimal comma.
    EXPECT_EQ(set.parameters().block[2], 12);  // 1.5 x Is
    EXPECT_TRUE(set.IsChanged());
    ASSERT_TRUE(Enabled(kRelaySave));

    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 2)->click(); });
    ASSERT_TRUE(frame().Execute(kMenuRelaySave));
    WaitIdle(frame());
    EXPECT_TRUE(set.IsChanged());
    // The block that was written to the simulator starts as 16 zero bytes, apart from the block it
    // shows when read. 32 zero digits therefore mean that no write arrived.
    EXPECT_EQ(testsupport::HexOf(chain_->StoredBlock()), std::string(32, '0'));  // nothing was written

    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, 1079)->setText("geheim");
        // OK of the prompt goes on only after the check has found the password right. Without the
        // wait the click could hit a button that is still off.
        WaitForChecks(d);
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    EXPECT_FALSE(set.IsChanged());
    EXPECT_FALSE(Enabled(kRelaySave));
    vlk::dt_parameter expected = set.parameters();
    // The last byte is the checksum over the others. It is worked out again because the edit
    // changed a byte it covers, and the relay must hold the block with the new sum.
    expected.block[15] = vlk::ParameterChecksum(expected);
    EXPECT_EQ(chain_->StoredBlock(), expected.block);
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
}

// An edit made while the write is on its way is not what the relay holds:
// the set stays changed and can be written again.
TEST_F(RelayTest, AnEditDuringAWriteKeepsTheSetChanged)
{
    StartChain();
    Connect();
    CZEKDoc& set = OpenChanged();
    ASSERT_TRUE(frame().Execute(kRelaySave));
    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, 1099)->setText("2");
        vlk::FindControl<QPushButton>(&d, 1054)->click();
    });
    EditRow(2);  // I> again, before the write's answer is in
    WaitIdle(frame());
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
    EXPECT_NE(set.parameters().block[2], 12);
    EXPECT_TRUE(set.IsChanged());
    EXPECT_TRUE(Enabled(kRelaySave));
}

// A write password that cannot be read (a value of another type, a key
// file cut off or cut short) refuses the write: it never goes on unasked.
TEST_F(RelayTest, AWritePasswordThatCannotBeReadRefusesTheWrite)
{
    StartChain();
    ASSERT_TRUE(CPasswordStore().SetWritePassword("geheim"));
    const std::filesystem::path file = vlk::KeyFilePath(vlk::RegHive::LocalMachine, kPrefsKey);
    const std::string whole = testsupport::ReadFile(file);
    const std::size_t line = whole.find("\"SetPraZek\"");
    ASSERT_NE(line, std::string::npos);
    const auto put = [&](std::string text) { return [&file, text] { std::ofstream(file) << text; }; };
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"a value of another type",
         [] {
             vlk::RegistryKey key;
             ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, true, key), vlk::RegStatus::Ok);
             ASSERT_EQ(key.WriteDword(kWritePasswordValue, 0xBEEF), vlk::RegStatus::Ok);
         }},
        {"the line cut before its closing quote", put(whole.substr(0, whole.find('\n', line) - 1))},
        {"the file cut to 40 bytes", put(whole.substr(0, 40))},
    };
    Connect();
    CZEKDoc& set = Open("Parameter");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        Change(set);
        messages.Expect(vlk::zek_text::kWritePasswordUnreadable);
        ASSERT_TRUE(frame().Execute(kRelaySave));
        WaitIdle(frame());
        EXPECT_TRUE(set.IsChanged());
        EXPECT_EQ(testsupport::HexOf(chain_->StoredBlock()), std::string(32, '0'));
    }
}

// A refusing relay refuses the read-back too: the user learns the cause
// and that what the relay holds is unknown.
TEST_F(RelayTest, ARefusedWriteKeepsTheSetChanged)
{
    StartChain();
    Connect();
    CZEKDoc& set = OpenChanged();
    const QString text = FailedWrite("status 5");
    EXPECT_TRUE(set.IsChanged());
    EXPECT_TRUE(Enabled(kRelaySave));
    EXPECT_TRUE(text.startsWith("Fehler bei speichern der Parameter ins Gäret\n"
                                "Ursache: das Relais meldet einen Fehler"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Was das Relais jetzt hält, ist unbekannt")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(Text(vlk::zek_text::kWriteNotTakenLater))) << text.toStdString();
}

// The write's answer comes after the client gave up, but the relay took
// the block: the read-back finds it there, and the set is no longer changed.
TEST_F(RelayTest, AWriteThatTimedOutIsReadBackAndFoundInTheRelay)
{
    StartChain();
    Connect();
    CZEKDoc& set = OpenChanged();
    // The relay answers the write's first attempt after all attempts have
    // given up; what reaches it later is answered at once.
    const QString text = FailedWrite("late-once 4000");
    EXPECT_TRUE(text.contains("Ursache: das Relais antwortet nicht.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Das Relais hält trotzdem den neuen Parametersatz.")) << text.toStdString();
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
    EXPECT_FALSE(set.IsChanged());
    EXPECT_FALSE(Enabled(kRelaySave));
}

// The relay takes the write and then falls silent: the user learns both
// that the relay took the set and that its read-back failed.
TEST_F(RelayTest, AWriteTakenWhoseReadBackFailsSaysBoth)
{
    StartChain();
    Connect();
    CZEKDoc& set = OpenChanged();
    chain_->Control("silent-after-write on");
    messages.Expect(vlk::zek_text::kWrittenReadBackFailed);
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(
        "Das Relais hat die Parameter angenommen, aber das Zurücklesen ist fehlgeschlagen: "
        "das Relais antwortet nicht."))
        << messages.shown()[0].text.toStdString();
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
    EXPECT_TRUE(set.IsChanged());
}

// The read-back finds the previous set: a write that failed says the relay
// still holds it, one the relay took says the relay holds something else;
// the set stays changed either way. The reports stand in for a write under
// way (a silent relay's, whose own report comes later and finds no write
// waiting).
TEST_F(RelayTest, AReadBackOfThePreviousSetIsToldAsSuch)
{
    StartChain();
    Connect();
    CZEKDoc& set = Open("Parameter");
    const vlk::dt_parameter relay = set.parameters();
    struct Case {
        bool taken;
        std::uint32_t message;
        const char* says;
    };
    const Case cases[] = {
        {false, 1453,
         "Das Relais hält weiterhin den bisherigen Parametersatz; den neuen übernimmt es auch später nicht."},
        {true, vlk::zek_text::kReadBackDiffers, "weichen nach dem Schreiben"},
    };
    chain_->Control("silent on");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Change(set);
        ASSERT_TRUE(frame().Execute(kRelaySave));
        CWriteReport report;
        report.previous = relay;
        report.sent = set.parameters();
        report.taken = c.taken;
        report.code = c.taken ? std::uint32_t{0} : std::uint32_t{rpc::kRpcTimeout};
        report.fault = c.taken ? RelayFault::None : RelayFault::RelaySilent;
        report.read_back.result = ReadBlockResult::Ok;
        report.read_back.block = relay;
        report.holds = RelayHolds::Previous;
        const std::size_t before = messages.shown().size();
        messages.Expect(c.message);
        emit frame().relay().ParametersWritten(report);
        ASSERT_EQ(messages.shown().size(), before + 1);
        EXPECT_TRUE(messages.shown().back().text.contains(c.says)) << messages.shown().back().text.toStdString();
        EXPECT_TRUE(set.IsChanged());
        WaitIdle(frame());
    }
}

// A failed read says why and offers to read again; the window's commands
// stay usable, and the refresh command reads once the relay answers.
TEST_F(RelayTest, AFailedReadSaysWhyAndOffersToReadAgain)
{
    StartChain();
    Connect();
    EXPECT_EQ(frame().Action(kRefresh)->shortcut(), QKeySequence(Qt::Key_F5));
    chain_->Control("silent on");
    messages.Expect(vlk::zek_text::kReadFailed, vlk::MessageAnswer::Yes);
    messages.Expect(vlk::zek_text::kReadFailed, vlk::MessageAnswer::No);
    CZEKDoc& set = Open("Parameter");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text,
              "Die Parameter konnten nicht aus dem Relais gelesen werden: das Relais antwortet nicht.\n"
              "Möchten Sie sie erneut lesen?");
    EXPECT_FALSE(set.HasParameters());
    // The empty window says why, and how to go on.
    QMdiSubWindow* window = frame().mdi_area().currentSubWindow();
    const auto note = [window]() -> QString {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisibleTo(window) && label->text().startsWith("Die Parameter konnten nicht"))
                return label->text();
        return {};
    };
    EXPECT_TRUE(note().contains("das Relais antwortet nicht. Aktualisieren (F5) liest sie erneut"))
        << note().toStdString();
    for (const CommandId id : {kRelayToPc, kPcToRelay, kRefresh})
        EXPECT_TRUE(Enabled(id)) << id;
    messages.Expect(vlk::zek_text::kReadFailed, vlk::MessageAnswer::No);
    EXPECT_EQ(&Open("Parameter"), &set);  // a double-click on the open, empty set reads again
    EXPECT_EQ(messages.shown().size(), 3u);

    chain_->Control("silent off");
    ASSERT_TRUE(frame().Execute(kRefresh));
    WaitIdle(frame());
    EXPECT_TRUE(set.HasParameters());
    EXPECT_FALSE(set.IsChanged());
    EXPECT_EQ(note(), "");
    EXPECT_EQ(Rows(), Zekctl({"read"}));
}

// With the line not connected the read and the next connect say so, not
// that the relay is silent.
TEST_F(RelayTest, AReadOverALineThatIsNotConnectedSaysSo)
{
    StartChain();
    Connect();
    vlkbus::SerialClient(chain_->connection()).ZEKDisconnect();
    messages.Expect(vlk::zek_text::kReadFailed, vlk::MessageAnswer::No);
    Open("Parameter");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.contains("die serielle Leitung ist nicht verbunden"))
        << messages.shown()[0].text.toStdString();

    ASSERT_TRUE(frame().Execute(kDisconnect));
    WaitIdle(frame());
    messages.Expect(1449);
    ASSERT_TRUE(frame().Execute(kConnect));
    WaitIdle(frame());
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown()[1].text.contains("Ursache: die serielle Leitung ist nicht verbunden"))
        << messages.shown()[1].text.toStdString();
}

// A relay whose read fails is mended by fetching a file into its window
// and writing it.
TEST_F(RelayTest, AFileFetchedIntoAnUnreadSetIsWritten)
{
    StartChain();
    Connect();
    chain_->Control("silent on");
    messages.Expect(vlk::zek_text::kReadFailed, vlk::MessageAnswer::No);
    CZEKDoc& set = Open("Parameter");
    chain_->Control("silent off");
    messages.Expect(vlk::zek_text::kNothingRead);
    ASSERT_TRUE(frame().Execute(kRelayToPc));

    // The relay's I>> rows are not known: the file comes only under the I>> password.
    vlk::dt_parameter file;
    const fs::path path = DefaultsFile("typ3.zek", 3, file);
    testsupport::ExpectedFileChoices choices;
    choices.Expect({Q(path)});
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 2)->click(); });  // Cancel
    messages.Expect(vlk::zek_text::kIGrRowsUnknown);
    ASSERT_TRUE(frame().Execute(kPcToRelay));
    EXPECT_FALSE(set.HasParameters());
    choices.Expect({Q(path)});
    dialogs.Expect(GiveIGrPassword);
    ASSERT_TRUE(frame().Execute(kPcToRelay));
    EXPECT_TRUE(set.IsChanged());
    EXPECT_NE(Rows(), "");
    WaitIdle(frame());  // the fetch's record
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    EXPECT_FALSE(set.IsChanged());
    vlk::dt_parameter expected = file;
    expected.block[15] = vlk::ParameterChecksum(expected);
    EXPECT_EQ(chain_->StoredBlock(), expected.block);
}

// A file that differs in the I>> rows changes them only under the I>>
// password: without it the relay's rows stay, and the user is told.
TEST_F(RelayTest, FetchingAFileKeepsTheIGrRowsWithoutTheIGrPassword)
{
    StartChain();
    Connect();
    CZEKDoc& set = Open("Parameter");
    const vlk::dt_parameter relay = set.parameters();
    vlk::dt_parameter file = relay;
    file.block[vlk::param_byte::kFactorI1] += 1;
    file.block[vlk::param_byte::kFactorI2] += 1;
    file.block[vlk::param_byte::kTimeI2] += 1;
    const fs::path path = env.root() / "igr.zek";
    ASSERT_EQ(vlk::WriteParameterFile(path, file), vlk::ParameterFileWrite::Ok);
    testsupport::ExpectedFileChoices choices;

    choices.Expect({Q(path)});
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 2)->click(); });  // Cancel
    messages.Expect(vlk::zek_text::kIGrRowsKept);
    ASSERT_TRUE(frame().Execute(kPcToRelay));
    EXPECT_EQ(set.parameters().block[vlk::param_byte::kFactorI1], file.block[vlk::param_byte::kFactorI1]);
    EXPECT_EQ(set.parameters().block[vlk::param_byte::kFactorI2], relay.block[vlk::param_byte::kFactorI2]);
    EXPECT_EQ(set.parameters().block[vlk::param_byte::kTimeI2], relay.block[vlk::param_byte::kTimeI2]);
    EXPECT_FALSE(Checked(kIGrPermission));

    choices.Expect({Q(path)});
    dialogs.Expect(GiveIGrPassword);
    ASSERT_TRUE(frame().Execute(kPcToRelay));
    EXPECT_EQ(set.parameters().block, file.block);
    EXPECT_TRUE(Checked(kIGrPermission));
}

// Speichern at the save prompt of a disconnect writes, reads back and then
// disconnects; a failed write keeps the connection.
TEST_F(RelayTest, SavingAtTheDisconnectsPromptFinishesTheDisconnectAfterTheWrite)
{
    StartChain();
    Connect();
    CZEKDoc& set = OpenChanged();
    const auto save = [](QDialog& d) { vlk::FindControl<QPushButton>(&d, vlk::zek_text::kSavePromptSave)->click(); };

    chain_->Control("status 5");
    dialogs.Expect(save);
    messages.Expect(1453);
    ASSERT_TRUE(frame().Execute(kDisconnect));
    WaitIdle(frame());
    QTest::qWait(0);
    EXPECT_EQ(frame().connection_state(), ConnectionState::Relay);
    EXPECT_TRUE(set.IsChanged());

    chain_->Control("status 0");
    dialogs.Expect(save);
    ASSERT_TRUE(frame().Execute(kDisconnect));
    ASSERT_TRUE(QTest::qWaitFor([this] { return frame().connection_state() == ConnectionState::None; }, 60000));
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
    EXPECT_EQ(frame().workspace_bar().FindItemByData(ItemData::RelayRoot), nullptr);
}

// Speichern at the save prompt of closing the program closes it once the
// relay holds the set.
TEST_F(RelayTest, SavingAtTheCloseOfTheProgramClosesItAfterTheWrite)
{
    StartChain();
    Connect();
    OpenChanged();
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, vlk::zek_text::kSavePromptSave)->click(); });
    EXPECT_FALSE(frame().close());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frame().isVisible(); }, 60000));
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
}

// The step stays in the status line while the relay works, also after a
// menu's prompts came and went; after connecting it names the library.
TEST_F(RelayTest, TheStatusLineKeepsTheStepAndNamesTheLibraryThatAnswered)
{
    StartChain();
    QLabel* status = frame().statusBar()->findChild<QLabel*>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Bereit");
    ASSERT_TRUE(frame().Execute(kConnect));
    const QString step = status->text();
    EXPECT_TRUE(step.startsWith("Verbinden über")) << step.toStdString();
    for (const QString& tip : {QString("Das Relais verbinden"), QString()}) {
        QStatusTipEvent event(tip);
        QApplication::sendEvent(&frame(), &event);
    }
    EXPECT_EQ(frame().statusBar()->currentMessage(), "");
    EXPECT_TRUE(status->text().startsWith("Verbinden über")) << status->text().toStdString();
    WaitIdle(frame());
    EXPECT_EQ(status->text(), "Verbunden über libCallwire32.so");
    ASSERT_TRUE(frame().Execute(kDisconnect));
    WaitIdle(frame());
    EXPECT_EQ(status->text(), "Bereit");
}

TEST_F(RelayTest, AWrongChecksumShowsTheDefaultsAsAChangeAndWritesNothing)
{
    std::string bad = kRelayBlock;
    // Two digits make a byte, so position 30 is the last of the 16 bytes, the checksum. 74 becomes
    // 00 while the values it covers stay as they are.
    bad.replace(30, 2, "00");
    StartChain(bad);
    Connect();
    // Expected under number 0, so what identifies the message is its text, compared below.
    messages.Expect(0);
    CZEKDoc& set = Open("Parameter");
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, "Parameter lesen.  Prüfsumme Falsch");
    vlk::dt_parameter defaults;
    vlk::SetDefaultParameters(defaults, 3);
    // Only the first eleven bytes are compared with the defaults of hardware type 3.
    for (std::size_t i = 0; i <= 10; ++i)
        EXPECT_EQ(set.parameters().block[i], defaults.block[i]) << i;
    // The defaults are not what the relay holds, so they count as an unsaved change. Showing them
    // sends nothing, which the zero block below confirms.
    EXPECT_TRUE(set.IsChanged());
    EXPECT_TRUE(Enabled(kRelaySave));
    EXPECT_EQ(testsupport::HexOf(chain_->StoredBlock()), std::string(32, '0'));
}

TEST_F(RelayTest, FilesOfTheRelaysTypeAreFetchedAndItsSetStored)
{
    StartChain();
    Connect();
    CZEKDoc& set = Open("Parameter");
    testsupport::ExpectedFileChoices choices;

    const fs::path stored = env.root() / "relais.zek";
    choices.Expect({QString::fromStdString(stored.string())});
    ASSERT_TRUE(frame().Execute(kRelayToPc));
    vlk::dt_parameter read;
    ASSERT_EQ(vlk::ReadParameterFile(stored, read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read.block, set.parameters().block);
    EXPECT_EQ(read.hardware_type, 3);

    vlk::dt_parameter other;
    vlk::SetDefaultParameters(other, 1);
    other.range_type = 2;
    const fs::path type1 = env.root() / "typ1.zek";
    ASSERT_EQ(vlk::WriteParameterFile(type1, other), vlk::ParameterFileWrite::Ok);
    choices.Expect({QString::fromStdString(type1.string())});
    messages.Expect(57363);
    ASSERT_TRUE(frame().Execute(kMenuPcToRelay));
    EXPECT_FALSE(set.IsChanged());

    read.block[2] = 12;
    ASSERT_EQ(vlk::WriteParameterFile(stored, read), vlk::ParameterFileWrite::Ok);
    choices.Expect({QString::fromStdString(stored.string())});
    ASSERT_TRUE(frame().Execute(kPcToRelay));
    EXPECT_TRUE(set.IsChanged());
    EXPECT_EQ(set.parameters().block[2], 12);
    EXPECT_EQ(testsupport::HexOf(chain_->StoredBlock()), std::string(32, '0'));  // only a write sends it
}

// The relay's own range scales its trip currents: a new range reads them again.
TEST_F(RelayTest, ARangeChosenForTheRelayRescalesTheTripValues)
{
    StartChain();
    Connect();
    Open("Ausloesewerte");
    const std::string relative = Rows();
    EXPECT_NE(relative.find("x I min"), std::string::npos);
    Open("Parameter");
    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QRadioButton>(&d, 1084)->click();  // W3
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    EditRow(0);
    WaitIdle(frame());
    EXPECT_EQ(app->state().trip_range_type, 3);
    auto* trip = app->state().trip_document;
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->range_type(), 3);
    frame().mdi_area().setActiveSubWindow(frame().mdi_area().subWindowList().front());
    for (QMdiSubWindow* window : frame().mdi_area().subWindowList())
        if (&qobject_cast<CChildFrame*>(window)->document() == trip)
            frame().mdi_area().setActiveSubWindow(window);
    const std::string in_amperes = Rows();
    EXPECT_EQ(in_amperes.find("x I min"), std::string::npos) << in_amperes;
    EXPECT_NE(in_amperes.find("[ A ]"), std::string::npos) << in_amperes;
    QMdiSubWindow* trip_window = frame().mdi_area().currentSubWindow();
    const auto note = [&] {
        for (QLabel* label : trip_window->findChildren<QLabel*>())
            if (label->text().startsWith("Die Auslösewerte konnten"))
                return label->isVisibleTo(trip_window);
        return false;
    };
    EXPECT_FALSE(note());

    // A new range whose read fails empties the rows and says why.
    chain_->Control("status 5");
    for (QMdiSubWindow* window : frame().mdi_area().subWindowList())
        if (&qobject_cast<CChildFrame*>(window)->document() != trip)
            frame().mdi_area().setActiveSubWindow(window);
    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QRadioButton>(&d, 1085)->click();  // W4
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    EditRow(0);
    WaitIdle(frame());
    EXPECT_FALSE(trip->has_values());
    EXPECT_TRUE(note());

    // The note's refresh reads them once the relay answers again.
    chain_->Control("status 0");
    frame().mdi_area().setActiveSubWindow(trip_window);
    ASSERT_TRUE(frame().Execute(kRefresh));
    WaitIdle(frame());
    EXPECT_TRUE(trip->has_values());
    EXPECT_FALSE(note());
}

// A PC file and the relay's trip values, marked together, print as one job.
TEST_F(RelayTest, MarkedSetsPrintOneAfterTheOtherAsTheirViewsShowThem)
{
    StartChain();
    Connect();
    vlk::dt_parameter file;
    const fs::path path = DefaultsFile("typ1.zek", 1, file);
    testsupport::ExpectedFileChoices choices;
    choices.Expect({QString::fromStdString(path.string())});
    ASSERT_TRUE(frame().Execute(kAddPcFile));

    vlk::CMultiTree& tree = frame().workspace_bar().tree();
    tree.MarkAll(false);
    const QModelIndex pc = frame().workspace_bar().FindItemByText(QString::fromStdString(path.string()))->index();
    const QModelIndex trip = frame().workspace_bar().FindItemByData(ItemData::RelayTripValues)->index();
    const QModelIndex root = frame().workspace_bar().FindItemByData(ItemData::RelayRoot)->index();
    for (const QModelIndex& item : {pc, trip, root})
        tree.SetItemState(item, vlk::CMultiTree::kMarked, vlk::CMultiTree::kMarked);
    tree.setCurrentIndex(pc);
    CapturedPrints prints;
    ASSERT_TRUE(frame().Execute(kPrintMarked));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prints.jobs.empty(); }, 60000));
    std::vector<int> kinds;
    std::vector<std::string> first_column;
    for (const dt_print_data& row : prints.jobs[0].rows) {
        kinds.push_back(row.row_kind);
        first_column.push_back(row.column_texts[0]);
    }
    // Relay (root, trip values) first, as the tree shows them; the root is no set.
    const std::vector<int> expected_kinds = {4, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(kinds, expected_kinds);
    EXPECT_EQ(first_column[1], "Ausloesewerte");
    EXPECT_EQ(first_column[8], "--------");
    EXPECT_EQ(first_column[14], path.string());
    EXPECT_EQ(first_column[16], "Nennstrom  (W2)");
}

// The window keeps answering while both libraries try a relay that says
// nothing; closing it meanwhile is refused with a word why.
TEST_F(RelayTest, ASilentRelayIsReportedWhileTheWindowKeepsAnswering)
{
    StartChain(kRelayBlock, {"--silent"});
    bool answered = false;
    bool closed = true;
    QTimer::singleShot(200, [&] {
        answered = frame().relay().busy();
        closed = frame().close();
    });
    messages.Expect(vlk::zek_text::kRelayStillWorking);
    messages.Expect(1449);
    ASSERT_TRUE(frame().Execute(kConnect));
    EXPECT_FALSE(Enabled(kConnect));
    WaitIdle(frame());
    EXPECT_TRUE(answered);
    EXPECT_FALSE(closed);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text,
              "Es kann man das Geräet nicht verbinden\nUrsache: das Relais antwortet nicht.");
    EXPECT_TRUE(frame().isVisible());
    EXPECT_EQ(frame().connection_state(), ConnectionState::None);
    EXPECT_TRUE(Enabled(kConnect));
}

// Every relay operation of the program leaves its settings record, kept off
// the GUI thread: the read when the set opens, the write with its blocks as
// found, written and left, the set stored to a PC file and one fetched.
TEST_F(RelayTest, TheRelayOperationsLeaveTheirRecords)
{
    StartChain();
    ASSERT_TRUE(frame().Execute(kRecords));  // an open records window lists each record as it is kept
    auto* window = qobject_cast<CRecordsWindow*>(frame().mdi_area().activeSubWindow());
    ASSERT_NE(window, nullptr);
    Connect();
    CZEKDoc& set = Open("Parameter");
    set.parameters().block[2] = 12;
    set.MarkChanged(true);
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    ASSERT_FALSE(set.IsChanged());
    testsupport::ExpectedFileChoices choices;
    const fs::path stored = env.root() / "relais.zek";
    choices.Expect({QString::fromStdString(stored.string())});
    ASSERT_TRUE(frame().Execute(kRelayToPc));
    choices.Expect({QString::fromStdString(stored.string())});
    ASSERT_TRUE(frame().Execute(kPcToRelay));
    WaitIdle(frame());

    std::vector<records::Record> list;
    const auto stored_all = [&] {
        return records::OpenSqliteStore(records::DefaultDatabaseFile())->List({}, list).ok() && list.size() >= 4;
    };
    ASSERT_TRUE(QTest::qWaitFor(stored_all, 20000));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->list_model().rowCount() == 4; }, 20000));
    std::map<records::Operation, records::Record> by_operation;
    for (const records::Record& r : list)
        by_operation[r.operation] = r;
    ASSERT_EQ(by_operation.size(), 4u);  // read, write, store, fetch
    const records::Record& write = by_operation[records::Operation::Write];
    EXPECT_EQ(testsupport::HexOf(write.as_found.value_or(Block{})), "1400062E1F0603040000000000000074");
    EXPECT_EQ(write.written, chain_->StoredBlock());
    EXPECT_EQ(write.as_left, chain_->StoredBlock());
    EXPECT_EQ(write.result, records::Result::Ok);
    EXPECT_EQ(write.hardware_type, 3);
    EXPECT_EQ(by_operation[records::Operation::StoreToFile].file, stored.string());
    EXPECT_EQ(by_operation[records::Operation::FetchFromFile].file, stored.string());
    EXPECT_EQ(by_operation[records::Operation::FetchFromFile].as_found, set.parameters().block);
}

// A database that cannot take records: the user is told once (status line
// and message); the relay operations go on as before.
TEST_F(RelayTest, ARecordThatCannotBeStoredIsToldOnceAndTheWriteGoesThrough)
{
    StartChain();
    const fs::path database = records::DefaultDatabaseFile();
    fs::create_directories(database.parent_path());
    std::ofstream(database, std::ios::binary) << std::string(4096, '\x33');
    Connect();
    messages.Expect(vlk::zek_text::kRecordsPending);
    CZEKDoc& set = Open("Parameter");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 20000));
    EXPECT_NE(messages.shown().back().text.indexOf("file is not a database"), -1)
        << messages.shown().back().text.toStdString();
    EXPECT_EQ(frame().statusBar()->currentMessage(), messages.shown().back().text);

    set.parameters().block[2] = 12;
    set.MarkChanged(true);
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    EXPECT_FALSE(set.IsChanged());
    EXPECT_EQ(chain_->StoredBlock()[2], 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return records::Recorder::FromSettings()->Pending() == 2; }, 20000));
    EXPECT_EQ(messages.shown().size(), 1u);  // told once
}

}  // namespace
}  // namespace zek::test
