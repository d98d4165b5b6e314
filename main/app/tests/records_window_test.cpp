// The records window (Relais > Protokoll...) on the records of the user's
// SQLite database: the list newest first and each filter, the chosen
// record's blocks side by side with the changed rows marked, the bay and
// the note kept as typed, the as-left report and the CSV of the list.

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "commands/command_ids.h"
#include "lang/zek_texts.h"
#include "models/compare_table_model.h"
#include "models/records_table_model.h"
#include "records/recorder.h"
#include "records_testing/sample_record.h"
#include "views/records_window.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

using records::Record;

// Fills the database, opens the window through the main frame and gives the tests their helpers.
// The window answers its requests later, not within the call, and counts the answers; each test
// notes the count, acts and waits for the next one before it looks at the list.
class RecordsWindowTest : public ZekTest {
protected:
    // The records are stored before the program starts, so the window's very first list already
    // holds them.
    void SetUp() override
    {
        auto store = records::OpenSqliteStore(records::DefaultDatabaseFile());
        const auto at = [](int day, int hour) {
            // Midnight of the day plus the hours in milliseconds: at(1, 9) is 1 January plus
            // 32,400,000 ms, thus 09:00 local time. The text has a fixed 0 before the day, so only
            // days 1 to 9 work.
            return *records::ParseLocalTime("2027-01-0" + std::to_string(day)) + hour * 3600LL * 1000;
        };
        struct Given {
            std::int64_t taken;
            records::Operation operation;
            const char* bay;
            const char* user;
            const char* file;
        };
        const Given given[] = {
            {at(1, 9), records::Operation::Read, "Abgang 1", "anna", ""},
            {at(1, 10), records::Operation::Write, "Abgang 1", "anna", "/sets/Abgang 1.zek"},
            {at(2, 9), records::Operation::Write, "Trafo", "bernd", "/sets/Trafo.zek"},
            {at(3, 9), records::Operation::StoreToFile, "Trafo", "anna", "/sets/Trafo.zek"},
        };
        for (const Given& g : given) {
            Record r = records_testing::SampleWrite(g.taken);
            r.operation = g.operation;
            r.bay = g.bay;
            r.user = g.user;
            r.file = g.file;
            ASSERT_TRUE(store->Add(r).ok());
            // The records are given oldest first, so inserting at the front turns the order round.
            // ids_[0] is the set stored to a file on day 3, ids_[1] the Trafo write, ids_[2] the
            // Abgang 1 write and ids_[3] the read.
            ids_.insert(ids_.begin(), r.id);  // newest first
        }
        Start();
        ASSERT_TRUE(frame().Execute(cmd::kRecords));
        window_ = qobject_cast<CRecordsWindow*>(frame().mdi_area().activeSubWindow());
        ASSERT_NE(window_, nullptr);
        // Opening the window asks for the list by itself, which makes the first answer.
        WaitAnswered(1);
    }

    // Waits for at least this many answers, so one that comes early does no harm. A timeout fails
    // the test but returns only from this helper; the caller goes on.
    void WaitAnswered(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_->answered() >= count; }, 20000));
    }

    // Changes a filter field and waits for the list that answers it.
    void Type(const char* field, const QString& text)
    {
        auto* edit = Field<QLineEdit>(field);
        // The count has to be taken before the edit. Taken afterwards it might already include the
        // answer, and the wait would be for one that never comes.
        const int before = window_->answered();
        edit->setText(text);
        WaitAnswered(before + 1);
    }

    // Finds a control by type and accessible name, so the tests depend on the names given to the
    // fields and not on their position. If none matches, the failure is recorded and null
    // returned.
    template <typename W>
    W* Field(const char* accessible_name)
    {
        for (W* w : window_->findChildren<W*>()) {
            if (w->accessibleName() == QString::fromUtf8(accessible_name))
                return w;
        }
        ADD_FAILURE() << "no control " << accessible_name;
        return nullptr;
    }

    std::vector<std::string> Listed()
    {
        std::vector<std::string> ids;
        for (const Record& r : window_->list_model().records())
            ids.push_back(r.id);
        return ids;
    }

    std::vector<std::string> ids_;
    CRecordsWindow* window_ = nullptr;
};

TEST_F(RecordsWindowTest, ListsNewestFirstAndNarrowsByEachFilter)
{
    EXPECT_EQ(Listed(), ids_);
    EXPECT_EQ(window_->list_model().data(window_->list_model().index(0, 2), Qt::DisplayRole).toString(),
              "Auf PC speichern");
    struct Case {
        const char* field;
        const char* text;
        std::vector<int> expected;
    };
    // The numbers are positions in ids_. Satz looks at the file, so Abgang finds only the write:
    // the read has the same bay but no file. Both date limits include their day, which is why the
    // record of 2 January, position 1, appears for Von as well as for Bis.
    const Case cases[] = {
        {"Feld", "Trafo", {0, 1}},
        {"Satz", "Abgang", {2}},
        {"Benutzer", "bernd", {1}},
        {"Von (JJJJ-MM-TT)", "2027-01-02", {0, 1}},
        {"Bis (JJJJ-MM-TT)", "2027-01-02", {1, 2, 3}},
        {"Suche", "Trafo", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Type(c.field, QString::fromUtf8(c.text));
        std::vector<std::string> expected;
        for (int i : c.expected)
            expected.push_back(ids_[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Listed(), expected);
        // Clearing the field brings the full list back, so each case tests its filter alone. This
        // too is a change that gets its own answer.
        Type(c.field, {});
    }
    auto* operation = Field<QComboBox>("Vorgang");
    const int before = window_->answered();
    operation->setCurrentIndex(2);  // Schreiben
    WaitAnswered(before + 1);
    EXPECT_EQ(Listed(), (std::vector{ids_[1], ids_[2]}));
}

TEST_F(RecordsWindowTest, TheChosenRecordShowsItsBlocksSideBySideAndKeepsItsBayAndNote)
{
    // Row 1 is the Trafo write, ids_[1], whose bay and file the tests below expect.
    window_->list().selectRow(1);
    CCompareTableModel* compared = window_->compared();
    ASSERT_NE(compared, nullptr);
    EXPECT_EQ(compared->DifferingRows(), 1);  // factor I> one step up
    EXPECT_EQ(compared->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Vorgefunden");
    EXPECT_EQ(compared->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Hinterlassen");

    // Quotes, a semicolon, a comment mark and an umlaut have to come back unchanged, which holds
    // only if the text reaches the database as a value and not as part of the statement.
    const QString hostile = QString::fromUtf8("O'Brien \"Feld\"; DROP TABLE records; -- ü");
    EXPECT_EQ(window_->bay_field().text(), "Trafo");
    window_->bay_field().setText(hostile);
    window_->note_field().setPlainText(QString::fromUtf8("nach Schutzprüfung"));
    const int before = window_->answered();
    window_->apply_button().click();
    WaitAnswered(before + 1);
    EXPECT_EQ(window_->bay_field().text(), hostile);  // the list again, the record still chosen

    Record stored;
    // Reads through a second store, so the texts are known to be in the database and not just in
    // the window's fields.
    ASSERT_TRUE(records::OpenSqliteStore(records::DefaultDatabaseFile())->Find(ids_[1], stored).ok());
    EXPECT_EQ(stored.bay, hostile.toStdString());
    EXPECT_EQ(stored.note, "nach Schutzprüfung");
}

TEST_F(RecordsWindowTest, PrintsTheAsLeftReportAndExportsTheList)
{
    window_->list().selectRow(1);
    // Must exist before the click, since it collects the print jobs that the button starts.
    CapturedPrints prints;
    window_->print_button().click();
    ASSERT_EQ(prints.jobs.size(), 1u);
    const PrintRows& rows = prints.jobs[0].rows;
    EXPECT_EQ(rows.front().title, "Bericht: Einstellungen wie hinterlassen");
    EXPECT_EQ(rows.front().second_heading, "/sets/Trafo.zek");
    int changed = 0;
    bool verified = false, who = false;
    // The rows are searched, not addressed by number, so the report may gain or move rows. Just
    // one may be marked as changed, in line with the single differing row of the sample record.
    for (const dt_print_data& row : rows) {
        changed += row.column_texts[3] == "geändert" ? 1 : 0;
        verified = verified || row.column_texts[1].starts_with("geprüft");
        who = who || row.column_texts[1].starts_with("bernd auf ");
    }
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(verified);
    EXPECT_TRUE(who);

    testsupport::ExpectedFileChoices choices;
    const auto file = env.root() / "records.csv";
    choices.Expect({Q(file)});
    // The CSV export is counted as an answer like a list is, so the file is read only after the
    // count has gone up.
    const int before = window_->answered();
    window_->csv_button().click();
    WaitAnswered(before + 1);
    const std::string csv = testsupport::ReadFile(file);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);  // the header and the four records
    EXPECT_NE(csv.find(ids_[0]), std::string::npos);
}

// A long list comes page by page as it is scrolled; the CSV holds all of it.
TEST_F(RecordsWindowTest, ALongListComesPageByPage)
{
    auto store = records::OpenSqliteStore(records::DefaultDatabaseFile());
    // Times from 0 to 1099 lie far before those of the four records from SetUp. The new records
    // therefore sort below them and ids_[0] stays in the first row.
    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(store->Add(records_testing::SampleWrite(i)).ok());
    const int before = window_->answered();
    // These records were added past the window, so it has to be told to ask again.
    window_->Refresh();
    WaitAnswered(before + 1);
    CRecordsTableModel& model = window_->list_model();
    const std::size_t page = CRecordsWindow::kPage;
    EXPECT_EQ(static_cast<std::size_t>(model.rowCount()), page);
    // The list holds 1104 records: 1100 and the four from SetUp. The steps fit only while two
    // pages fall short of that and three cover it, so a kPage outside 368 to 551 needs another
    // record count here.
    for (const std::size_t expected : {2 * page, std::size_t{1104}}) {
        ASSERT_TRUE(model.canFetchMore({}));
        const int asked = window_->answered();
        model.fetchMore({});
        EXPECT_FALSE(model.canFetchMore({}));  // asked once until the page comes
        WaitAnswered(asked + 1);
        EXPECT_EQ(static_cast<std::size_t>(model.rowCount()), expected);
    }
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.RecordAt(0).id, ids_[0]);

    testsupport::ExpectedFileChoices choices;
    const auto file = env.root() / "all.csv";
    choices.Expect({Q(file)});
    const int asked = window_->answered();
    window_->csv_button().click();
    WaitAnswered(asked + 1);
    const std::string csv = testsupport::ReadFile(file);
    // One line for each of the 1104 records and one for the header.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1105);
}

}  // namespace
}  // namespace zek::test
