// zekctl's settings records against the whole chain: what a write leaves
// (as found, written, as left: what relay-sim held and holds), failed and
// unverified writes, two runs at once, a database that cannot take records,
// hostile bay names and notes, and the records commands. With
// VLK_RECORDS_POSTGRES the records go to a PostgreSQL server that the test
// starts itself, which also stops while relay writes go on.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

#include "model/parameter_file.h"
#include "platform/registry.h"
#include "records/recorder.h"
#include "records/record_text.h"
#include "testsupport/chain_fixture.h"
#include "zekctl_run.h"

#ifdef VLK_RECORDS_POSTGRES
#include "testsupport/postgres_server.h"
#endif

namespace {

namespace fs = std::filesystem;
using Block = std::array<std::uint8_t, 16>;
using records::Record;
using testsupport::RunResult;
using zekctl_test::kSampleHex;
using zekctl_test::Sample;
using zekctl_test::Contains;
using zekctl_test::Zekctl;

Block SampleBytes()
{
    vlk::dt_parameter p;
    EXPECT_EQ(vlk::ReadParameterFile(Sample(), p), vlk::ParameterFileRead::Ok);
    return p.block;
}

class ZekctlRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        road_ = std::make_unique<chain::Chain>(
            chain::Relay{24, {"--hardware", "3", "--label", "ZEK1-1*E Version:", "--block", kSampleHex}});
        ASSERT_TRUE(road_->ConnectLine());
#ifdef VLK_RECORDS_POSTGRES
        server_ = std::make_unique<testsupport::PostgresServer>();
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Records", true, key),
                  vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteString("Database", server_->ConnectionString()), vlk::RegStatus::Ok);
#endif
    }

    // A set of the sample with factor I> changed to `factor`, as a file.
    std::string EditedSet(const char* name, std::uint8_t factor)
    {
        vlk::dt_parameter set;
        EXPECT_EQ(vlk::ReadParameterFile(Sample(), set), vlk::ParameterFileRead::Ok);
        set.block[vlk::param_byte::kFactorI1] = factor;
        set.block[15] = vlk::ParameterChecksum(set);
        const fs::path path = road_->env().root() / name;
        EXPECT_EQ(vlk::WriteParameterFile(path, set), vlk::ParameterFileWrite::Ok);
        return path.string();
    }

    std::vector<Record> Stored()
    {
        std::vector<Record> list;
        const records::Status s = records::OpenConfiguredStore()->List({}, list);
        EXPECT_TRUE(s.ok()) << s.message;
        return list;
    }

    std::unique_ptr<chain::Chain> road_;
#ifdef VLK_RECORDS_POSTGRES
    std::unique_ptr<testsupport::PostgresServer> server_;
#endif
};

TEST_F(ZekctlRecords, AWriteLeavesOneRecordWithTheBlocksTheRelayHeldAndHolds)
{
    const Block before = SampleBytes();
    const std::string file = EditedSet("edited.zek", 0x10);
    const RunResult r = Zekctl({"write", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Block after = road_->StoredBlock();

    const auto list = Stored();
    ASSERT_EQ(list.size(), 1u);
    const Record& w = list[0];
    EXPECT_EQ(w.operation, records::Operation::Write);
    EXPECT_EQ(w.result, records::Result::Ok);
    EXPECT_EQ(w.as_found, before);
    EXPECT_EQ(w.written, after);
    EXPECT_EQ(w.as_left, after);
    EXPECT_EQ(w.file, file);
    EXPECT_EQ(w.library, "libCallwire32.so");
    EXPECT_EQ(w.device_label, "ZEK1-1*E Version:");
    EXPECT_EQ(w.hardware_type, 3);
    EXPECT_FALSE(w.user.empty());
    EXPECT_FALSE(w.host.empty());

    // The record as the records commands show it.
    const RunResult listed = Zekctl({"records", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.substr(0, 8), w.id.substr(0, 8));
    EXPECT_TRUE(Contains(listed.out, "\twrite\tok\t\t" + file + "\n")) << listed.out;
    const RunResult shown = Zekctl({"records", "show", w.id.substr(0, 8)});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, "as found\t" + records::BlockHex(before) + "\n")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "as left\t" + records::BlockHex(after) + "\n")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "changed\tFaktor I>")) << shown.out;
    const RunResult json = Zekctl({"records", "show", w.id, "--json"});
    EXPECT_TRUE(Contains(json.out, "\"result\": \"ok\"")) << json.out;
}

TEST_F(ZekctlRecords, EveryRelayCommandRecordsUnlessToldNotTo)
{
    const std::string out = (road_->env().root() / "read.zek").string();
    struct Case {
        std::vector<std::string> args;
        records::Operation operation;
    };
    const Case cases[] = {
        {{"read"}, records::Operation::Read},
        {{"read", "-o", out, "--force"}, records::Operation::StoreToFile},
        {{"trip"}, records::Operation::TripValues},
        {{"diff", "relay", Sample().string()}, records::Operation::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::size_t before = Stored().size();
        std::vector<std::string> quiet = c.args;
        quiet.push_back("--no-record");
        EXPECT_EQ(Zekctl(quiet).status, 0);
        EXPECT_EQ(Stored().size(), before);
        const RunResult r = Zekctl(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto list = Stored();
        ASSERT_EQ(list.size(), before + 1);
        EXPECT_EQ(list[0].operation, c.operation);
        EXPECT_EQ(list[0].result, records::Result::Ok);
        if (c.operation == records::Operation::TripValues) {
            EXPECT_EQ(list[0].trip_values.size(), 10u);
        } else {
            EXPECT_EQ(list[0].as_found, SampleBytes());
        }
        if (c.operation == records::Operation::StoreToFile) {
            EXPECT_EQ(list[0].file, out);
        }
    }
}

TEST_F(ZekctlRecords, AFailedWriteAndAnUnverifiedOneAreRecordedAsSuch)
{
    struct Case {
        const char* fault;
        const char* reset;
        records::Result result;
        bool read_back;
    };
    const Case cases[] = {
        {"silent-writes on", "silent-writes off", records::Result::Failed, false},
        {"ignore-writes on", "ignore-writes off", records::Result::ReadBackDiffers, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        road_->Control(c.fault);
        const RunResult r = Zekctl({"write", EditedSet("edited.zek", 0x10)});
        road_->Control(c.reset);
        EXPECT_EQ(r.status, 3) << r.err;
        const auto list = Stored();
        ASSERT_FALSE(list.empty());
        const Record& w = list[0];
        EXPECT_EQ(w.operation, records::Operation::Write);
        EXPECT_EQ(w.result, c.result);
        EXPECT_TRUE(Contains(r.err, w.message)) << w.message;
        EXPECT_TRUE(w.written.has_value());
        EXPECT_EQ(w.as_left.has_value(), c.read_back);
        if (c.read_back) {
            EXPECT_EQ(w.as_left, SampleBytes());  // the relay kept its block
        }
    }
}

TEST_F(ZekctlRecords, TwoRunsAtOnceKeepEveryRecord)
{
    constexpr int kEach = 4;
    std::vector<std::thread> runs;
    std::atomic<int> failed = 0;
    for (int w = 0; w < 2; ++w) {
        runs.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                failed += Zekctl({"read"}).status == 0 ? 0 : 1;
        });
    }
    for (auto& t : runs)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Stored().size(), 2u * kEach);
}

TEST_F(ZekctlRecords, HostileBayNamesAndNotesAreKeptAndShownAsTheyAre)
{
    ASSERT_EQ(Zekctl({"read"}).status, 0);
    const std::string id = Stored().at(0).id;
    const std::string megabyte(1 << 20, 'n');
    const std::vector<std::string> texts = {
        "O'Brien \"Abgang\"; DROP TABLE records; --",
        "'); DELETE FROM records; --",
        std::string("\xff\xfe kein UTF-8 \xc3("),
        megabyte,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        for (const char* what : {"note", "bay"}) {
            const RunResult set = Zekctl({"records", what, id, "-"}, text);
            ASSERT_EQ(set.status, 0) << set.err;
        }
        const Record r = Stored().at(0);
        EXPECT_EQ(r.note, text);
        EXPECT_EQ(r.bay, text);
        if (text.size() < 1000) {
            const RunResult set = Zekctl({"records", "note", id, text});
            ASSERT_EQ(set.status, 0) << set.err;
            const RunResult shown = Zekctl({"records", "show", id});
            EXPECT_TRUE(Contains(shown.out, "\nnote\t" + text + "\n"));
            EXPECT_TRUE(Contains(shown.out, "\nbay\t" + text + "\n"));
            const RunResult by_bay = Zekctl({"records", "list", "--bay", text});
            EXPECT_EQ(by_bay.out.substr(0, 8), id.substr(0, 8));
        }
    }
    EXPECT_EQ(Stored().size(), 1u);
    const RunResult csv = Zekctl({"records", "export", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(Contains(csv.out, megabyte));
}

#ifdef VLK_RECORDS_POSTGRES
// The server stops between writes: the relay writes go on, the records wait
// in the spool (told on every run), and arrive once when the server is back.
TEST_F(ZekctlRecords, WritesGoOnWhileTheServerIsDownAndTheirRecordsArriveOnceItIsBack)
{
    ASSERT_EQ(Zekctl({"write", EditedSet("a.zek", 0x10)}).status, 0);
    server_->Stop();
    const std::uint8_t factors[] = {0x11, 0x12, 0x13};
    for (const std::uint8_t factor : factors) {
        const RunResult r = Zekctl({"write", EditedSet("down.zek", factor)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(road_->StoredBlock()[vlk::param_byte::kFactorI1], factor);
        EXPECT_TRUE(Contains(r.err, "the settings record waits to be stored")) << r.err;
        EXPECT_TRUE(Contains(r.err, "cannot reach the records server")) << r.err;
    }
    server_->Start();
    ASSERT_EQ(Zekctl({"write", EditedSet("b.zek", 0x14)}).status, 0);
    const auto list = Stored();
    ASSERT_EQ(list.size(), 5u);
    std::set<std::string> ids;
    for (const Record& r : list)
        ids.insert(r.id);
    EXPECT_EQ(ids.size(), 5u);
    std::vector<std::uint8_t> left;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        left.push_back(it->as_left.value_or(Block{})[vlk::param_byte::kFactorI1]);
    EXPECT_EQ(left, (std::vector<std::uint8_t>{0x10, 0x11, 0x12, 0x13, 0x14}));
}
#else
// A database file that cannot take records: the relay write goes through,
// the user is told why the record waits. (A full disk is the recorder's
// test: a mount namespace of its own cannot reach the chain's bus.)
TEST_F(ZekctlRecords, ADatabaseThatCannotTakeRecordsLosesNoRelayWrite)
{
    const fs::path database = records::DefaultDatabaseFile();
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"damaged",
         [](const fs::path& f) {
             for (const char* suffix : {"-wal", "-shm"})
                 fs::remove(f.string() + suffix);
             std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(4096, '\x33');
         },
         "file is not a database"},
        {"read-only", [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read); }, "readonly"},
    };
    std::uint8_t factor = 0x11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "read-only" && ::geteuid() == 0) {
            std::puts("root writes read-only files: the read-only case runs as an ordinary user");
            continue;
        }
        fs::remove_all(database.parent_path());
        ASSERT_EQ(Zekctl({"read"}).status, 0);  // a sound database first
        c.spoil(database);
        const RunResult r = Zekctl({"write", EditedSet("edited.zek", factor)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(road_->StoredBlock()[vlk::param_byte::kFactorI1], factor);
        EXPECT_TRUE(Contains(r.err, "the settings record waits to be stored (1 pending)")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.reason)) << r.err;
        ++factor;
    }
}
#endif

}  // namespace
