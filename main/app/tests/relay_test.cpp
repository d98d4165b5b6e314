// The main program with a relay: the whole chain for real (a private bus,
// the frame hub and the serial line server by activation, relay-sim on a
// pseudo-terminal, the client libraries loaded by name).
#include <QLabel>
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

#include "app/password_store.h"
#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "docs/zek_doc.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "platform/registry.h"
#include "models/records_table_model.h"
#include "records/recorder.h"
#include "relay/relay_link.h"
#include "testsupport/chain_fixture.h"
#include "ui/control_id.h"
#include "ui/multi_tree.h"
#include "views/child_frame.h"
#include "ui/separator_list_ctrl.h"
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
    void StartChain(const std::string& block = kRelayBlock, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"--hardware", "3", "--block", block, "--trip", kTripRecord};
        args.insert(args.end(), more.begin(), more.end());
        chain_ = std::make_unique<chain::Chain>(chain::Relay{24, args});
        ASSERT_TRUE(chain_->ConnectLine());
        Start();
    }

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
        QStandardItem* item = frame().workspace_bar().FindItemByText(text);
        EXPECT_NE(item, nullptr);
        emit frame().workspace_bar().ItemActivated(item);
        WaitIdle(frame());
        return static_cast<CZEKDoc&>(qobject_cast<CChildFrame*>(frame().mdi_area().currentSubWindow())->document());
    }

    std::string Rows() { return ActiveRows(frame()); }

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

    std::unique_ptr<chain::Chain> chain_;
};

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
    EXPECT_TRUE(frame().mdi_area().subWindowList().isEmpty() ||
                !app->state().open_sets.AnyOfKind(DocKind::RelayParameters));
    EXPECT_EQ(shown, Zekctl({"read"}));
    EXPECT_EQ(trip, Zekctl({"trip"}));
}

// While the relay connect is on its way the handheld cannot connect either.
TEST_F(RelayTest, TheHandheldWaitsWhileTheRelayConnects)
{
    StartChain();
    ASSERT_TRUE(frame().Execute(kConnect));
    EXPECT_FALSE(Enabled(kPalmConnect));
    EXPECT_FALSE(Enabled(kMenuPalmConnect));
    WaitIdle(frame());
    EXPECT_EQ(frame().connection_state(), ConnectionState::Relay);
    EXPECT_FALSE(Enabled(kPalmConnect));
}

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
    EXPECT_EQ(set.parameters().block[2], 12);  // 1.5 x Is
    EXPECT_TRUE(set.IsChanged());
    ASSERT_TRUE(Enabled(kRelaySave));

    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 2)->click(); });
    ASSERT_TRUE(frame().Execute(kMenuRelaySave));
    WaitIdle(frame());
    EXPECT_TRUE(set.IsChanged());
    EXPECT_EQ(testsupport::HexOf(chain_->StoredBlock()), std::string(32, '0'));  // nothing was written

    dialogs.Expect([](QDialog& d) {
        vlk::FindControl<QLineEdit>(&d, 1079)->setText("geheim");
        WaitForChecks(d);
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    EXPECT_FALSE(set.IsChanged());
    EXPECT_FALSE(Enabled(kRelaySave));
    vlk::dt_parameter expected = set.parameters();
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
    CZEKDoc& set = Open("Parameter");
    set.parameters().block[2] = 12;
    set.MarkChanged(true);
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
        set.parameters().block[2] = 12;
        set.MarkChanged(true);
        messages.Expect(vlk::zek_text::kWritePasswordUnreadable);
        ASSERT_TRUE(frame().Execute(kRelaySave));
        WaitIdle(frame());
        EXPECT_TRUE(set.IsChanged());
        EXPECT_EQ(testsupport::HexOf(chain_->StoredBlock()), std::string(32, '0'));
    }
}

TEST_F(RelayTest, ARefusedWriteKeepsTheSetChanged)
{
    StartChain();
    Connect();
    CZEKDoc& set = Open("Parameter");
    set.parameters().block[2] = 12;
    set.MarkChanged(true);
    chain_->Control("status 5");
    messages.Expect(1453);
    ASSERT_TRUE(frame().Execute(kRelaySave));
    WaitIdle(frame());
    EXPECT_TRUE(set.IsChanged());
    EXPECT_TRUE(Enabled(kRelaySave));
}

TEST_F(RelayTest, AWrongChecksumShowsTheDefaultsAsAChangeAndWritesNothing)
{
    std::string bad = kRelayBlock;
    bad.replace(30, 2, "00");
    StartChain(bad);
    Connect();
    messages.Expect(0);
    CZEKDoc& set = Open("Parameter");
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, "Parameter lesen.  Prüfsumme Falsch");
    vlk::dt_parameter defaults;
    vlk::SetDefaultParameters(defaults, 3);
    for (std::size_t i = 0; i <= 10; ++i)
        EXPECT_EQ(set.parameters().block[i], defaults.block[i]) << i;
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
    ASSERT_EQ(vlk::ReadParameterFile(stored, read), vlk::ParameterFileRead::kOk);
    EXPECT_EQ(read.block, set.parameters().block);
    EXPECT_EQ(read.hardware_type, 3);

    vlk::dt_parameter other;
    vlk::SetDefaultParameters(other, 1);
    other.range_type = 2;
    const fs::path type1 = env.root() / "typ1.zek";
    ASSERT_EQ(vlk::WriteParameterFile(type1, other), vlk::ParameterFileWrite::kOk);
    choices.Expect({QString::fromStdString(type1.string())});
    messages.Expect(57363);
    ASSERT_TRUE(frame().Execute(kMenuPcToRelay));
    EXPECT_FALSE(set.IsChanged());

    read.block[2] = 12;
    ASSERT_EQ(vlk::WriteParameterFile(stored, read), vlk::ParameterFileWrite::kOk);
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
}

// A PC file and the relay's trip values, marked together, print as one job.
TEST_F(RelayTest, MarkedSetsPrintOneAfterTheOtherAsTheirViewsShowThem)
{
    StartChain();
    Connect();
    vlk::dt_parameter file;
    vlk::SetDefaultParameters(file, 1);
    file.range_type = 2;
    const fs::path path = env.root() / "typ1.zek";
    ASSERT_EQ(vlk::WriteParameterFile(path, file), vlk::ParameterFileWrite::kOk);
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
