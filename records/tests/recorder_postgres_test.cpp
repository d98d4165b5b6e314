// The recorder on a real PostgreSQL server that stops while records are
// taken: every record waits in the spool and arrives once, in order, when
// the server is back.

#include <gtest/gtest.h>

#include "backend.h"
#include "records/recorder.h"
#include "testsupport/postgres_server.h"

namespace records_test {
// Defined in postgres_backend.cpp and not in backend.h, so the two signatures must be kept alike
// by hand.
testsupport::PostgresServer& TheServer();
}

namespace {

using records::KeepOutcome;

TEST(RecorderOnAServer, RecordsTakenWhileTheServerIsDownArriveOnceWhenItIsBack)
{
    testsupport::TempDir dir;
    const std::string database = records_test::TheBackend().NewDatabase();
    records::Recorder recorder(records::OpenPostgresStore(database), dir.path() / "spool.sqlite");
    // Stored while the server runs; it is one of the seven records counted at the end.
    ASSERT_EQ(recorder.Keep(records::TakenNow(records::Operation::Read)).kept, KeepOutcome::Kept::Stored);

    records_test::TheServer().Stop();
    for (int i = 0; i < 5; ++i) {
        records::Record r = records::TakenNow(records::Operation::Write);
        r.note = "down " + std::to_string(i);
        const KeepOutcome outcome = recorder.Keep(r);
        EXPECT_EQ(outcome.kept, KeepOutcome::Kept::Spooled);
        // Only the first failure asks for the user to be told; the next four are spooled silently.
        EXPECT_EQ(outcome.tell, i == 0);
        EXPECT_NE(outcome.reason.find("cannot reach the records server"), std::string::npos) << outcome.reason;
    }
    EXPECT_EQ(recorder.Pending(), 5u);
    records_test::TheServer().Start();

    records::Record back = records::TakenNow(records::Operation::Write);
    back.note = "back";
    // Keeping one more record also sends the five that wait, without a call of Flush.
    EXPECT_EQ(recorder.Keep(back).kept, KeepOutcome::Kept::Stored);
    EXPECT_EQ(recorder.Pending(), 0u);
    // One read, five spooled writes and the last one make 7; an equal count of distinct ids shows
    // that none was stored twice.
    EXPECT_EQ(records_test::TheServer().Psql("SELECT COUNT(*), COUNT(DISTINCT id) FROM records", database), "7|7\n");
    // The note is stored as bytes, hence the conversion. The first record has an empty note and is
    // left out, and the note settles the order of spooled records taken in the same millisecond.
    const std::string order = records_test::TheServer().Psql(
        "SELECT string_agg(convert_from(note, 'UTF8'), ',' ORDER BY taken_utc_ms, note) FROM records "
        "WHERE note <> ''::bytea",
        database);
    EXPECT_EQ(order, "down 0,down 1,down 2,down 3,down 4,back\n");
}

TEST(RecorderOnAServer, APasswordInTheSettingIsRefused)
{
    // Opening still returns a store; the refusal comes as the status of the first Add.
    auto store = records::OpenPostgresStore("host=/nonexistent dbname=x password=secret");
    const records::Status s = store->Add(records::TakenNow(records::Operation::Read));
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message.find("holds a password"), std::string::npos) << s.message;
}

}  // namespace
