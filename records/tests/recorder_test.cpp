// The recorder on SQLite: a database that cannot take a record (read-only,
// damaged, full) gives the reason and the record waits in the spool, the
// user told once; the spool is sent in order and once when the database
// takes records again. The database file itself: WAL, schema version.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "records/recorder.h"
#include "records/record_text.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using records::KeepOutcome;
using records::Record;

// A record with a fixed time, so that a test decides the order in the list by its arguments and
// not by the clock.
Record Taken(std::int64_t taken, const std::string& note = {})
{
    Record r = records::TakenNow(records::Operation::Write);
    r.taken_utc_ms = taken;
    r.note = note;
    return r;
}

// The notes in the list's order, newest record first.
std::vector<std::string> NotesOf(records::RecordStore& store)
{
    std::vector<Record> list;
    EXPECT_TRUE(store.List({}, list).ok());
    std::vector<std::string> notes;
    for (const Record& r : list)
        notes.push_back(r.note);
    return notes;
}

// One statement straight through SQLite's API; its first column as text.
std::string Sqlite(const fs::path& file, const std::string& statement)
{
    sqlite3* db = nullptr;
    // A connection of its own, so the checks see what is in the file and not what a recorder holds
    // in memory.
    sqlite3_open(file.c_str(), &db);
    std::string first;
    // The callback runs once for each row and overwrites the text, so a statement should give one
    // row. A NULL becomes empty text, and a statement without rows, such as an INSERT, leaves the
    // text empty.
    sqlite3_exec(
        db, statement.c_str(),
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            // Any other value would make sqlite3_exec stop with an abort.
            return 0;
        },
        &first, nullptr);
    sqlite3_close(db);
    return first;
}

// Gives each test its own folder with one database path and one spool path. The fixture has the
// same name as the class under test, so the tests write records::Recorder in full when they mean
// the latter.
class Recorder : public ::testing::Test {
protected:
    fs::path database() const { return dir_.path() / "records.sqlite"; }
    fs::path spool() const { return dir_.path() / "records-spool.sqlite"; }
    // Each call builds a new recorder on the same two files, as a program started again would.
    std::unique_ptr<records::Recorder> Make() const
    {
        return std::make_unique<records::Recorder>(records::OpenSqliteStore(database()), spool());
    }

    testsupport::TempDir dir_;
};

TEST_F(Recorder, ANewDatabaseIsInWalModeWithItsSchemaVersion)
{
    // The recorder is a temporary and is gone at the end of this statement, before the file is
    // read below.
    ASSERT_EQ(Make()->Keep(Taken(1)).kept, KeepOutcome::Kept::Stored);
    // WAL mode is kept in the database file, so a second connection sees it too.
    EXPECT_EQ(Sqlite(database(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Sqlite(database(), "SELECT MAX(version) FROM schema_version"), "1");
    EXPECT_EQ(Sqlite(database(), "SELECT COUNT(*) FROM records"), "1");
    EXPECT_FALSE(fs::exists(spool()));  // nothing waited
}

TEST_F(Recorder, ADatabaseOfANewerProgramIsNotWrittenInto)
{
    Make()->Keep(Taken(1));
    Sqlite(database(), "INSERT INTO schema_version VALUES (99)");
    // A new recorder opens the file after the version was raised; the highest version, 99, is the
    // one that counts.
    const KeepOutcome outcome = Make()->Keep(Taken(2));
    EXPECT_EQ(outcome.kept, KeepOutcome::Kept::Spooled);
    EXPECT_NE(outcome.reason.find("schema version 99, newer than this program's 1"), std::string::npos)
        << outcome.reason;
    // Still only the record from before the version was raised.
    EXPECT_EQ(Sqlite(database(), "SELECT COUNT(*) FROM records"), "1");
}

// A database that cannot take records: the reason, the spool, the user
// told once; once the database is sound again every record arrives, in
// order, once.
TEST_F(Recorder, ARecordTheDatabaseRefusesWaitsInTheSpoolUntilItCanBeStored)
{
    struct Case {
        const char* what;
        // Plain function pointers: the lambdas capture nothing and work on the path they are
        // given.
        void (*spoil)(const fs::path& file);
        void (*mend)(const fs::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"read-only",
         [](const fs::path& f) {
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         [](const fs::path& f) {
             // SQLite made its -wal and -shm files with the database's mode
             for (const char* suffix : {"", "-wal", "-shm"}) {
                 // With an error code the call does not throw when there is no -wal or -shm file.
                 std::error_code missing;
                 fs::permissions(f.string() + suffix, fs::perms::owner_read | fs::perms::owner_write, missing);
             }
         },
         "readonly"},
        {"damaged",
         [](const fs::path& f) {
             // Without these files SQLite cannot bring back pages from the log; the 8192 equal
             // bytes then lack the header that every SQLite database starts with.
             fs::remove(fs::path(f.string() + "-wal"));
             fs::remove(fs::path(f.string() + "-shm"));
             std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
         },
         [](const fs::path& f) { fs::remove(f); },
         "not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The permission bits do not hold root back, so the database would take the record. Only
        // this case is passed over; the damaged one still runs.
        if (std::string(c.what) == "read-only" && ::geteuid() == 0) {
            std::puts("root writes read-only files: the read-only case runs as an ordinary user");
            continue;
        }
        // Both cases use the same paths, so nothing of the case before may be left, its spool
        // included.
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        // This recorder is closed again before the file is spoiled.
        Make()->Keep(Taken(1, "before"));
        c.spoil(database());

        auto recorder = Make();
        const KeepOutcome first = recorder->Keep(Taken(2, "first"));
        EXPECT_EQ(first.kept, KeepOutcome::Kept::Spooled);
        EXPECT_TRUE(first.tell);
        EXPECT_NE(first.reason.find(c.reason), std::string::npos) << first.reason;
        // The reason must also name the database's path, so the user knows which file is meant.
        EXPECT_NE(first.reason.find(database().string()), std::string::npos) << first.reason;
        const KeepOutcome second = recorder->Keep(Taken(3, "second"));
        EXPECT_EQ(second.kept, KeepOutcome::Kept::Spooled);
        EXPECT_FALSE(second.tell);  // told once
        EXPECT_EQ(second.pending, 2u);

        c.mend(database());
        // The same recorder goes on after the mend: it must try the database again on each Keep
        // and not hold on to the earlier failure.
        const KeepOutcome after = recorder->Keep(Taken(4, "after"));
        EXPECT_EQ(after.kept, KeepOutcome::Kept::Stored) << after.reason;  // the open one sees it too
        recorder.reset();
        auto later = Make();
        const KeepOutcome last = later->Keep(Taken(5, "later"));
        EXPECT_EQ(last.kept, KeepOutcome::Kept::Stored) << last.reason;
        EXPECT_EQ(later->Pending(), 0u);
        auto store = records::OpenSqliteStore(database());
        // Newest first by the times 5, 4, 3 and 2. The record "before", time 1, is last and
        // survives only in the read-only case, since the damaged file is mended by deleting it.
        std::vector<std::string> expected = {"later", "after", "second", "first"};
        if (std::string(c.what) == "read-only")
            expected.push_back("before");
        EXPECT_EQ(NotesOf(*store), expected);
    }
}

TEST_F(Recorder, AFullDiskLosesTheRecordWithAClearMessageOnly)
{
    // The first callback prepares the folder while there is room, the second runs on the full
    // disk. The second reports through its return value and stderr, and that value comes back in
    // status, which is empty when no full disk could be set up.
    const auto status = testsupport::RunOnFullDisk(
        dir_.path(), [&] { Make()->Keep(Taken(1, "before")); },
        [&] {
            const KeepOutcome outcome = Make()->Keep(Taken(2));
            const bool full = outcome.reason.find("disk is full") != std::string::npos;
            // Database and spool lie in the same folder, so neither can take the record: it is
            // lost, and the user must be told.
            if (outcome.kept != KeepOutcome::Kept::Lost || !outcome.tell || !full) {
                std::fprintf(stderr, "outcome %d: %s\n", static_cast<int>(outcome.kept), outcome.reason.c_str());
                return 1;
            }
            return 0;
        });
    if (!status)
        GTEST_SKIP() << "no mount namespace for a full disk here";
    EXPECT_EQ(*status, 0);
}

// A run that ended after sending a record and before clearing it from the
// spool sends it again: the store keeps it once.
TEST_F(Recorder, TheSpoolIsSentOldestFirstAndARecordSentTwiceIsStoredOnce)
{
    const Record sent = Taken(10, "sent, not cleared");
    {
        // A plain file stands where a folder is needed, so the database cannot be opened and every
        // Keep goes to the spool. The block's end closes this recorder before the next one uses
        // the spool.
        std::ofstream(dir_.path() / "not-a-folder") << "a file where the database's folder should be";
        records::Recorder spool_only(records::OpenSqliteStore(dir_.path() / "not-a-folder/x.sqlite"), spool());
        EXPECT_EQ(spool_only.Keep(sent).kept, KeepOutcome::Kept::Spooled);
        EXPECT_EQ(spool_only.Keep(Taken(5, "older, spooled later")).kept, KeepOutcome::Kept::Spooled);
    }
    // Puts the record into the real database while the spool still holds it, which is the state
    // after an interrupted run.
    ASSERT_TRUE(records::OpenSqliteStore(database())->Add(sent).ok());
    auto recorder = Make();
    std::string reason;
    ASSERT_TRUE(recorder->Flush(reason)) << reason;
    EXPECT_EQ(recorder->Pending(), 0u);
    auto store = records::OpenSqliteStore(database());
    // The list sorts by time taken, 10 before 5, whichever arrived first; two entries show that
    // the doubled record was stored once.
    EXPECT_EQ(NotesOf(*store), (std::vector<std::string>{"sent, not cleared", "older, spooled later"}));
}

TEST_F(Recorder, TheWorkerRunsTheJobsInOrderOffTheCallersThreadAndFinishesThemWhenItEnds)
{
    // Filled only by the jobs and read only after the worker has ended, so it needs no lock.
    std::vector<std::thread::id> threads;
    {
        records::RecordsWorker worker([&] { return Make(); });
        for (int i = 0; i < 20; ++i) {
            // The number is captured by value, because the loop may have moved on when the job
            // runs. What is captured by reference outlives the worker.
            worker.Post([&, i](records::Recorder& recorder) {
                threads.push_back(std::this_thread::get_id());
                recorder.Keep(Taken(i, std::to_string(i)));
            });
        }
    }
    // The worker's destructor, at the end of the block above, must have run all jobs still
    // waiting.
    ASSERT_EQ(threads.size(), 20u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    std::vector<Record> list;
    ASSERT_TRUE(records::OpenSqliteStore(database())->List({}, list).ok());
    ASSERT_EQ(list.size(), 20u);
    // Newest first, so the job posted last, with time 19, leads the list.
    EXPECT_EQ(list.front().note, "19");
}

TEST(RecordText, CsvQuotesWhatItMustAndKeepsTheBytes)
{
    Record r = Taken(0, "a \"quoted\", note");
    r.id = "id-1";
    r.utc_offset_s = -5400;
    // The length 5 is the byte 0xff and the four characters after it; that byte is not valid UTF-8
    // and must come out unchanged.
    r.bay = std::string("\xff bay", 5);
    r.as_left = records::Block{0xab};
    const std::string csv = records::RecordsCsv({r});
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "id,time,utc_ms,user,host,port,library,label,version,hardware,operation,result,message,bay,note,file,"
              "as_found,written,as_left,trip_values");
    // Time 0 is 1970-01-01 00:00 UTC; an offset of -5400 s is one and a half hours back, which
    // gives 22:30 on the day before. The utc_ms column stays 0.
    EXPECT_NE(csv.find("id-1,1969-12-31 22:30:00 -01:30,0,"), std::string::npos) << csv;
    // The comma and the quotes force quoting, and each quote inside is doubled.
    EXPECT_NE(csv.find(",\"a \"\"quoted\"\", note\","), std::string::npos) << csv;
    EXPECT_NE(csv.find(std::string("\xff bay", 5)), std::string::npos);
    // A block is 16 bytes, so 32 hex digits: AB from the one byte given, then 30 zeros.
    EXPECT_NE(csv.find(",AB000000000000000000000000000000,"), std::string::npos) << csv;
}

}  // namespace
