// The record store on the back end of this test program (SQLite or a real
// PostgreSQL server): every field kept byte for byte, hostile texts kept and
// found as they are, a record sent twice stored once, the list's order and
// filters, ids by prefix, two writers at once.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "backend.h"
#include "records/store.h"
#include "records_testing/sample_record.h"

namespace {

using records::Operation;
using records::Record;
using records::Result;
using records_test::TheBackend;

// The sample write with a message, a file and a time zone added, so that these fields too hold
// something a store could lose.
Record Sample(std::int64_t taken, Operation operation = Operation::Write)
{
    Record r = records_testing::SampleWrite(taken);
    r.operation = operation;
    r.utc_offset_s = 3600;
    r.message = "written and read back equal";
    r.file = "/home/anna/ZEK/Abgang 3.zek";
    return r;
}

// Compares field by field, so a failure names the field. A field added to Record is checked only
// once it has a line here.
void ExpectSame(const Record& a, const Record& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.taken_utc_ms, b.taken_utc_ms);
    EXPECT_EQ(a.utc_offset_s, b.utc_offset_s);
    EXPECT_EQ(a.user, b.user);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.library, b.library);
    EXPECT_EQ(a.device_label, b.device_label);
    EXPECT_EQ(a.device_version, b.device_version);
    EXPECT_EQ(a.hardware_type, b.hardware_type);
    EXPECT_EQ(a.operation, b.operation);
    EXPECT_EQ(a.as_found, b.as_found);
    EXPECT_EQ(a.written, b.written);
    EXPECT_EQ(a.as_left, b.as_left);
    EXPECT_EQ(a.trip_values, b.trip_values);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.bay, b.bay);
    EXPECT_EQ(a.note, b.note);
    EXPECT_EQ(a.file, b.file);
}

std::vector<std::string> Ids(const std::vector<Record>& list)
{
    std::vector<std::string> ids;
    for (const Record& r : list)
        ids.push_back(r.id);
    return ids;
}

// Each test starts on an empty database. Its name is kept, so a test can open it again or hand it
// to a child process.
class RecordStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = TheBackend().NewDatabase();
        store_ = TheBackend().Open(database_);
    }
    // Lists with a default filter. The last test counts 201 records this way, so the default limit
    // must not be lower than that.
    std::vector<Record> All()
    {
        std::vector<Record> list;
        EXPECT_TRUE(store_->List({}, list).ok());
        return list;
    }

    std::string database_;
    std::unique_ptr<records::RecordStore> store_;
};

TEST_F(RecordStore, KeepsEveryFieldAndHostileTextsAsTheyAre)
{
    const std::string megabyte(1 << 20, 'x');
    // Each text aims at one weak spot: quoting, LIKE wildcards, broken UTF-8, a NUL, line breaks,
    // sheer length. The NUL text needs its length of 17 (10 + 1 + 6), or it would end at the NUL.
    // No two texts are equal, which the bay filter below relies on.
    const std::vector<std::string> texts = {
        "Abgang 3",
        "O'Brien's \"bay\"; DROP TABLE records; --",
        "'); DELETE FROM records WHERE ('1'='1",
        "%_\\ LIKE wildcards",
        "invalid UTF-8 \xff\xfe\xc3(",
        std::string("with a NUL\0inside", 17),
        "comma, and\r\nline break",
        megabyte,
    };
    std::vector<Record> kept;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Record r = Sample(1000 + static_cast<std::int64_t>(i));
        // The same text goes into several columns at once, so each of them has to hold it.
        r.bay = r.note = r.device_label = r.message = texts[i];
        r.file = "/sets/" + texts[i];
        r.trip_values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
        const records::Status added = store_->Add(r);
        // The message is cut to 300 characters, as one of the texts is a megabyte long.
        ASSERT_TRUE(added.ok()) << i << ": " << added.message.substr(0, 300);
        kept.push_back(r);
    }
    ASSERT_EQ(All().size(), texts.size());  // no text ended or changed a statement
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        Record found;
        ASSERT_TRUE(store_->Find(kept[i].id, found).ok());
        ExpectSame(found, kept[i]);

        records::Filter by_bay;
        // The bay is compared literally and whole: the text that begins with % must find its own
        // record and no other.
        by_bay.bay = texts[i];
        std::vector<Record> list;
        ASSERT_TRUE(store_->List(by_bay, list).ok());
        EXPECT_EQ(Ids(list), std::vector<std::string>{kept[i].id});
    }
    // A note or bay set afterwards is kept the same way.
    for (const std::string& text : texts) {
        ASSERT_TRUE(store_->SetNote(kept[0].id, text).ok());
        // The added mark makes the bay differ from the note, so a store that mixed up the two
        // columns would fail here.
        ASSERT_TRUE(store_->SetBay(kept[0].id, text + "!").ok());
        Record found;
        ASSERT_TRUE(store_->Find(kept[0].id, found).ok());
        EXPECT_EQ(found.note, text);
        EXPECT_EQ(found.bay, text + "!");
    }
}

TEST_F(RecordStore, ARecordSentTwiceIsStoredOnce)
{
    Record r = Sample(5);
    ASSERT_TRUE(store_->Add(r).ok());
    r.note = "a later copy does not replace it";
    // The id is the same, so nothing is stored, yet the status is Ok. A recorder that sends its
    // spool again depends on this, as an error would keep the record waiting.
    ASSERT_TRUE(store_->Add(r).ok());
    const auto list = All();
    ASSERT_EQ(list.size(), 1u);
    // The note of the first copy, which was empty.
    EXPECT_EQ(list[0].note, "");
}

TEST_F(RecordStore, ListsNewestFirstAndNarrowsByEachFilter)
{
    struct Given {
        std::int64_t taken;
        Operation operation;
        const char* bay;
        const char* user;
        const char* file;
        const char* note;
    };
    // The times rise with the index, so newest first means falling indexes in the expected lists.
    const Given given[] = {
        {100, Operation::Read, "Abgang 1", "anna", "", ""},
        {200, Operation::Write, "Abgang 1", "anna", "/sets/Abgang 1.zek", "Schutzpruefung"},
        {300, Operation::Write, "Abgang 2", "bernd", "/sets/Trafo.zek", ""},
        {400, Operation::TripValues, "", "bernd", "", "nach Ausloesung"},
        {500, Operation::StoreToFile, "Abgang 2", "anna", "/sets/Trafo.zek", ""},
    };
    std::vector<std::string> ids;
    for (const Given& g : given) {
        Record r = Sample(g.taken, g.operation);
        r.bay = g.bay;
        r.user = g.user;
        r.file = g.file;
        r.note = g.note;
        ASSERT_TRUE(store_->Add(r).ok());
        ids.push_back(r.id);
    }
    struct Case {
        const char* what;
        records::Filter filter;
        std::vector<int> expected;  // indexes into given, newest first
    };
    // Builds a filter from a lambda that sets its fields, so each case names only what differs
    // from the default.
    const auto filter = [](auto set) {
        records::Filter f;
        set(f);
        return f;
    };
    // The record at 300 is in "since" but not in "until": the start is included and the end is
    // not, so adjoining periods share no record. The bay must match whole, the search finds parts
    // ("pruef" in "Schutzpruefung"), and the set name is the file's name without folder and
    // ending. With a limit of 2, the offsets 0, 2 and 4 split the five records into 4 3, then 2 1,
    // then 0.
    const Case cases[] = {
        {"all", {}, {4, 3, 2, 1, 0}},
        {"bay", filter([](auto& f) { f.bay = "Abgang 1"; }), {1, 0}},
        {"bay is whole", filter([](auto& f) { f.bay = "Abgang"; }), {}},
        {"set name", filter([](auto& f) { f.set_name = "Trafo"; }), {4, 2}},
        {"user", filter([](auto& f) { f.user = "bernd"; }), {3, 2}},
        {"since", filter([](auto& f) { f.since_utc_ms = 300; }), {4, 3, 2}},
        {"until", filter([](auto& f) { f.until_utc_ms = 300; }), {1, 0}},
        {"operation", filter([](auto& f) { f.operation = Operation::Write; }), {2, 1}},
        {"search in notes", filter([](auto& f) { f.search = "pruef"; }), {1}},
        {"search in bays and files", filter([](auto& f) { f.search = "Trafo"; }), {4, 2}},
        {"together", filter([](auto& f) { f.user = "anna"; f.bay = "Abgang 2"; }), {4}},
        {"limit", filter([](auto& f) { f.limit = 2; }), {4, 3}},
        {"next page", filter([](auto& f) { f.limit = 2; f.offset = 2; }), {2, 1}},
        {"last page", filter([](auto& f) { f.limit = 2; f.offset = 4; }), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Record> list;
        ASSERT_TRUE(store_->List(c.filter, list).ok());
        std::vector<std::string> expected;
        for (int i : c.expected)
            expected.push_back(ids[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Ids(list), expected);
    }
}

TEST_F(RecordStore, FindsARecordByItsIdOrAUniquePrefix)
{
    Record a = Sample(1), b = Sample(2);
    // The two ids share their first seven characters and part at the eighth, d against e.
    a.id = "0123abcd-0000-4000-8000-000000000001";
    b.id = "0123abce-0000-4000-8000-000000000002";
    ASSERT_TRUE(store_->Add(a).ok());
    ASSERT_TRUE(store_->Add(b).ok());
    struct Case {
        const char* given;
        records::StatusCode code;
        const char* found;
    };
    // Eight characters decide between the two, six fit both and are ambiguous. "012" also begins
    // both ids but counts as not found, so a prefix that short is not searched with. The % is an
    // ordinary character here and finds nothing.
    const Case cases[] = {
        {"0123abcd-0000-4000-8000-000000000001", records::StatusCode::Ok, "0123abcd-0000-4000-8000-000000000001"},
        {"0123abce", records::StatusCode::Ok, "0123abce-0000-4000-8000-000000000002"},
        {"0123ab", records::StatusCode::Ambiguous, ""},
        {"9999", records::StatusCode::NotFound, ""},
        {"012", records::StatusCode::NotFound, ""},
        {"0123%", records::StatusCode::NotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Record found;
        const records::Status s = store_->Find(c.given, found);
        EXPECT_EQ(s.code, c.code) << s.message;
        // A failed search must also give a message for the user.
        if (c.code == records::StatusCode::Ok)
            EXPECT_EQ(found.id, c.found);
        else
            EXPECT_FALSE(s.message.empty());
    }
    // Setting a note on an unknown id must report it and not pass as a change of no rows.
    EXPECT_EQ(store_->SetNote("9999", "x").code, records::StatusCode::NotFound);
}

TEST_F(RecordStore, OpensAgainWithItsRecords)
{
    const Record r = Sample(7);
    ASSERT_TRUE(store_->Add(r).ok());
    // Closes the first store before the second opens, so the record can only come from the
    // database.
    store_.reset();
    store_ = TheBackend().Open(database_);
    const auto list = All();
    ASSERT_EQ(list.size(), 1u);
    ExpectSame(list[0], r);
}

// Two processes write at once (as zek and zekctl, or two engineers): every
// record of both arrives.
TEST_F(RecordStore, TwoWritersAtOnceLoseNothing)
{
    constexpr int kEach = 100;
    ASSERT_TRUE(store_->Add(Sample(0)).ok());  // the schema stands before they start
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child opens a store of its own, since a database connection must not be used across
        // a fork. It leaves with _exit, so the destructors of static objects do not run in it: the
        // backend, with its folder or server, still belongs to the parent. The exit code tells
        // whether every Add succeeded.
        if (pid == 0) {
            auto store = TheBackend().Open(database_);
            int failed = 0;
            // Both children use the times 10 to 109, so their records are told apart by id alone;
            // equal ids in the two processes would show as missing records.
            for (int i = 0; i < kEach; ++i)
                failed += store->Add(Sample(10 + i)).ok() ? 0 : 1;
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the records are counted.
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The record that set up the schema and 100 from each child: 201.
    EXPECT_EQ(All().size(), 1u + 2 * kEach);
}

}  // namespace
