// The real zekctl binary against the whole chain: the device client
// libraries loaded by name, linkcore, the frame hub and the serial line
// server started by activation, relay-sim on a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <signal.h>

#include "passwords/password_store.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "testsupport/chain_fixture.h"
#include "model/parameter_file.h"
#include "rpc_zek/zek_variant.h"
#include "zekctl_run.h"

namespace {

namespace fs = std::filesystem;
using Block = std::array<std::uint8_t, 16>;
using testsupport::RunResult;
using zekctl_test::kSampleHex;
using zekctl_test::Sample;
using zekctl_test::Contains;
using zekctl_test::Zekctl;

vlk::dt_parameter SampleBlock()
{
    vlk::dt_parameter p;
    EXPECT_EQ(vlk::ReadParameterFile(Sample(), p), vlk::ParameterFileRead::Ok);
    return p;
}

// relay-sim of program 24 holding the sample's block as a hardware type 3 relay.
chain::Relay SampleRelay(std::vector<std::string> more = {})
{
    // The extra arguments come after the defaults, which lets a test add "--trip" or "--silent" to
    // the same relay. In these tests program 24 is reached through libCallwire32.so and program 21
    // through libCallwire8.so.
    std::vector<std::string> args = {"--hardware", "3", "--label", "ZEK1-1*E Version:", "--block", kSampleHex};
    args.insert(args.end(), more.begin(), more.end());
    return {24, args};
}

class ZekctlRelay : public ::testing::Test {
protected:
    void Start(const chain::Relay& relay)
    {
        road_.reset();  // its environment goes back before the next one is made
        road_ = std::make_unique<chain::Chain>(relay);
        // Without the connected line even an answering relay looks silent to zekctl, and its
        // commands end with status 3.
        ASSERT_TRUE(road_->ConnectLine());
    }

    std::string PutSet(const char* name, const vlk::dt_parameter& set)
    {
        const fs::path path = road_->env().root() / name;
        EXPECT_EQ(vlk::WriteParameterFile(path, set), vlk::ParameterFileWrite::Ok);
        return path.string();
    }

    std::string PutText(const char* name, const std::string& text)
    {
        const fs::path path = road_->env().root() / name;
        // The stream is a temporary, closed at the end of the statement, so zekctl finds the
        // complete text.
        std::ofstream(path) << text;
        return path.string();
    }

    std::unique_ptr<chain::Chain> road_;
};

TEST_F(ZekctlRelay, InfoNamesTheLibraryTheDeviceAndItsFamily)
{
    struct Case {
        chain::Relay relay;
        std::string expected;
    };
    const Case cases[] = {
        {{21, {"--label", "ZEK1-2/3*X Version:", "--device-version", "3"}},
         "library\tlibCallwire8.so\nversion\t3\nlabel\tZEK1-2/3*X Version:\nhardware type\t4\nfamily\tZEK\n"},
        {{24, {"--hardware", "6", "--label", "QOL1 Version:", "--device-version", "7"}},
         "library\tlibCallwire32.so\nversion\t7\nlabel\tQOL1 Version:\nhardware type\t6\nfamily\tQOL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_NO_FATAL_FAILURE(Start(c.relay));
        const RunResult r = Zekctl({"info"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");  // the libraries tried are told with -v only
    }
}

TEST_F(ZekctlRelay, VerboseTellsTheLibrariesTriedAndQuietOnlyTheData)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    const std::string file = (road_->env().root() / "read.zek").string();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> err_has;  // empty: nothing on stderr
    };
    const Case cases[] = {
        {{"-v", "info"}, {"connecting through libCallwire8.so ...", "libCallwire8.so: wrong program on the relay",
                          "libCallwire32.so: ok"}},
        // The library that passed on this line comes first from now on.
        {{"info", "--verbose"}, {"libCallwire32.so: ok"}},
        {{"read", "-o", file}, {"the relay's parameters are in"}},
        {{"read", "-q", "-o", file, "--force"}, {}},
        {{"-q", "info"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const RunResult r = Zekctl(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.err_has.empty()) {
            EXPECT_EQ(r.err, "");
        }
        for (const std::string& part : c.err_has)
            EXPECT_TRUE(Contains(r.err, part)) << r.err;
    }
    EXPECT_EQ(Zekctl({"-q", "info"}).out, Zekctl({"info"}).out);
    EXPECT_EQ(Zekctl({"-v", "-q", "info"}).status, 2);
}

// Settings files in the user hive that are FIFOs or link to /dev/zero (the
// client settings, the hub's mapping, the line server's ports) are
// unreadable: zekctl info goes on without them and does not wait.
TEST_F(ZekctlRelay, InfoGoesOnWhenUserSettingsFilesAreFifosOrDevices)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    const std::string expected = Zekctl({"info"}).out;
    ASSERT_FALSE(expected.empty());
    const auto user = vlk::RegHive::CurrentUser;
    const std::filesystem::path settings = vlk::KeyFilePath(user, "Software\\VLK\\ZEK\\Settings");
    const std::filesystem::path mapping = vlk::KeyFilePath(user, "SOFTWARE\\VLK\\VLK_FRAMEHUB\\CLIENTMAPPING");
    for (const auto& file : {settings, mapping}) {
        std::filesystem::remove(file);
        std::filesystem::create_directories(file.parent_path());
    }
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", mapping);
    const RunResult r = Zekctl({"info"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

// Each run sees the others' answers too (the hub delivers by address).
TEST_F(ZekctlRelay, FourRunsInParallelOnOneRelayAllSucceed)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    // Four threads with three runs each give twelve runs, of which up to four use the relay at the
    // same time.
    constexpr int kLoops = 4, kRounds = 3;
    std::mutex mutex;  // guards failures
    std::vector<std::string> failures;
    std::vector<std::thread> loops;
    for (int loop = 0; loop < kLoops; ++loop) {
        // The lambda works on locals by reference, which is sound because the threads are joined
        // before these go out of scope.
        loops.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                const RunResult r = Zekctl({"info"});
                if (r.status != 0 || !Contains(r.out, "hardware type\t3")) {
                    // Taken after the run has ended, so the lock does not put the runs in sequence
                    // and spoil the test.
                    std::lock_guard lock(mutex);
                    failures.push_back(r.err);
                }
            }
        });
    }
    for (auto& loop : loops)
        loop.join();
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed, the first with: " << failures.front();
}

TEST_F(ZekctlRelay, ReadPrintsTheTableOrWritesTheSetAsAFile)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    const RunResult table = Zekctl({"read", "--range", "2"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, Zekctl({"show", Sample().string()}).out);

    const std::string file = (road_->env().root() / "read.zek").string();
    const RunResult saved = Zekctl({"read", "-o", file});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    vlk::dt_parameter read;
    ASSERT_EQ(vlk::ReadParameterFile(file, read), vlk::ParameterFileRead::Ok);
    vlk::dt_parameter expected = SampleBlock();
    expected.range_type = vlk::range::kRelative;  // the relay has none
    EXPECT_EQ(read, expected);

    // A file that exists is replaced only with --force, and is refused
    // before the relay is asked.
    ASSERT_EQ(vlk::WriteParameterFile(file, SampleBlock()), vlk::ParameterFileWrite::Ok);
    const RunResult refused = Zekctl({"-v", "read", "-o", file});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "zekctl: '" + file + "' exists; give --force to replace it\n");
    ASSERT_EQ(vlk::ReadParameterFile(file, read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read, SampleBlock());
    const RunResult forced = Zekctl({"read", "-o", file, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    ASSERT_EQ(vlk::ReadParameterFile(file, read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read, expected);
}

// The requests each command makes on the line: every answer is asked for
// once on its connection, and after a write the device information again.
TEST_F(ZekctlRelay, EachCommandAsksTheRelayForEachAnswerOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    const std::string file = PutSet("sample.zek", SampleBlock());
    using Procedures = std::vector<std::uint16_t>;
    constexpr std::uint16_t kIdentify = zek::kProcIdentify, kRead = zek::kProcReadParameter,
                            kWrite = zek::kProcWriteParameter, kTrip = zek::kProcReadTripValues,
                            kInfo = zek::kProcReadDeviceInfo;
    struct Case {
        std::vector<std::string> args;
        Procedures requests;
    };
    const Case cases[] = {
        // The first command on the line: Callwire8 is refused at its identification.
        {{"read"}, {kIdentify, kIdentify, kTrip, kInfo, kRead}},
        {{"read"}, {kIdentify, kTrip, kInfo, kRead}},
        {{"read", "-o", (road_->env().root() / "read.zek").string()}, {kIdentify, kTrip, kInfo, kRead}},
        {{"info"}, {kIdentify, kTrip, kInfo}},
        // The trip record is the relay's own now, not the connection test's.
        {{"trip"}, {kIdentify, kTrip, kInfo, kTrip}},
        {{"diff", file, "relay"}, {kIdentify, kTrip, kInfo, kRead}},
        // The hardware type checked, the block as found, the write, the read-back.
        {{"write", file}, {kIdentify, kTrip, kInfo, kRead, kWrite, kInfo, kRead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        road_->TakeRequests();
        const RunResult r = Zekctl(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(road_->TakeRequests(), c.requests);
    }
}

TEST_F(ZekctlRelay, AWrongChecksumIsAnErrorAndNothingIsWrittenToTheRelay)
{
    Block bad = SampleBlock().block;
    // One flipped bit in byte 15 makes the checksum wrong while bytes 0..14 remain those of the
    // good sample.
    bad[15] ^= 0x01;
    // Each pass writes two digits and a null, which the next pass overwrites. The last starts at
    // 30 and ends at 32, so 33 bytes are just enough.
    char hex[33];
    for (std::size_t i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", bad[i]);
    ASSERT_NO_FATAL_FAILURE(Start({24, {"--hardware", "3", "--block", hex}}));
    const std::string file = (road_->env().root() / "read.zek").string();
    // The three ways to read the relay must all notice the bad checksum. It counts as a failure of
    // the relay, status 3, and not as bad input, and stdout stays empty, so diff prints no rows
    // from a block it cannot rely on.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"read"}, {"read", "-o", file},
                                                 {"diff", Sample().string(), "relay"}}) {
        SCOPED_TRACE(args.back());
        const RunResult r = Zekctl(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "checksum wrong")) << r.err;
    }
    // The check comes before the file is created, so a failed read leaves no file that could be
    // taken for a good one.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(road_->StoredBlock(), Block{});  // relay-sim's store holds only written blocks
}

TEST_F(ZekctlRelay, WriteSendsAFreshChecksumAndComparesTheReadBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    vlk::dt_parameter set = SampleBlock();
    set.block[vlk::param_byte::kFactorI1] = 0x10;  // a stale checksum stays in the file
    const std::string file = PutSet("edited.zek", set);

    const RunResult r = Zekctl({"write", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "written '" + file + "' to the relay and read back equal\n");
    // Worked out only after the run, as the file was written with the old byte 15. The relay must
    // hold the edited bytes with the new checksum.
    set.block[15] = vlk::ParameterChecksum(set);
    EXPECT_EQ(road_->StoredBlock(), set.block);
}

TEST_F(ZekctlRelay, WriteThroughCallwire8ComparesTheBytesItCarries)
{
    ASSERT_NO_FATAL_FAILURE(Start({21, {"--label", "ZEK1-1*E Version:", "--block", kSampleHex}}));
    vlk::dt_parameter set = SampleBlock();
    // Gives the read-back something it cannot match: a comparison of all 16 bytes would fail here,
    // so status 0 shows that zekctl compares just the bytes that travel.
    set.block[12] = 0x77;  // bytes 10..14 do not travel through Callwire8
    const RunResult r = Zekctl({"write", PutSet("set.zek", set)});
    EXPECT_EQ(r.status, 0) << r.err;
    const Block stored = road_->StoredBlock();
    // Bytes 0..9 are compared as a run and byte 15 on its own, which leaves out the gap in
    // between.
    EXPECT_TRUE(std::equal(set.block.begin(), set.block.begin() + 10, stored.begin()));
    EXPECT_EQ(stored[15], set.block[15]);
}

TEST_F(ZekctlRelay, WriteAsksForTheWritePasswordOnlyWhenOneIsSet)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    vlk::dt_parameter set = SampleBlock();
    set.block[vlk::param_byte::kTimeI1] = 0x08;
    set.block[15] = vlk::ParameterChecksum(set);
    const std::string file = PutSet("set.zek", set);
    const std::string right = PutText("right", "geheim\n");
    const std::string wrong = PutText("wrong", "Geheim\n");
    ASSERT_TRUE(zek::CPasswordStore().SetWritePassword("geheim"));

    const RunResult refused = Zekctl({"write", file, "--password-file", wrong});
    EXPECT_EQ(refused.status, 4);
    EXPECT_TRUE(Contains(refused.err, "write password is wrong")) << refused.err;
    EXPECT_EQ(road_->StoredBlock(), Block{});

    const RunResult from_stdin = Zekctl({"write", file, "--password-file", "-"}, "geheim\n");
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(road_->StoredBlock(), set.block);

    set.block[vlk::param_byte::kTimeI1] = 0x09;
    set.block[15] = vlk::ParameterChecksum(set);
    const RunResult accepted = Zekctl({"write", PutSet("set2.zek", set), "--password-file", right});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_EQ(road_->StoredBlock(), set.block);

    // Without a write password no password file is needed.
    ASSERT_TRUE(zek::CPasswordStore().DeleteWritePassword());
    EXPECT_EQ(Zekctl({"write", file}).status, 0);
}

// A relay that takes the set and then falls silent: the write is reported as
// taken, with the read-back that failed.
TEST_F(ZekctlRelay, AWriteWhoseReadBackFailsSaysTheRelayTookTheSet)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay({"--silent-after-write"})));
    vlk::dt_parameter set = SampleBlock();
    set.block[vlk::param_byte::kTimeI1] = 0x08;
    set.block[15] = vlk::ParameterChecksum(set);
    const RunResult r = Zekctl({"write", PutSet("set.zek", set)});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "zekctl: the relay took the set, but reading it back failed (cannot read the "
                                "relay's parameters: "))
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(road_->StoredBlock(), set.block);
}

TEST_F(ZekctlRelay, WriteRefusesASetOfAnotherHardwareType)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    struct Case {
        const char* what;
        std::int32_t hardware;
        std::string tag;  // "001" files carry no hardware type
    };
    // The first two differ from the relay's type 3. The third has the same type in memory, but the
    // file format drops it, and a set of unknown type is refused like a wrong one.
    const Case cases[] = {{"type 4", 4, "002"}, {"type 6", 6, "002"}, {"an old file", 3, "001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlk::dt_parameter set = SampleBlock();
        set.hardware_type = c.hardware;
        // The tag is not passed on to the writer; range type 0 is what sets the old file apart,
        // since its hardware type equals the relay's.
        set.range_type = c.tag == "001" ? 0 : 2;
        const RunResult r = Zekctl({"write", PutSet("other.zek", set)});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(r.err, "Hardware Typs stimmen nicht überein!")) << r.err;
    }
    // Checked once after the three refusals, as one write would be enough to fill the blank store.
    EXPECT_EQ(road_->StoredBlock(), Block{});
}

// The line goes after the connection test (Callwire8's identification,
// Callwire32's and its trip values): the hardware type does not come, which
// is a failure of the line, not a relay of another type.
TEST_F(ZekctlRelay, WriteWhoseHardwareTypeTheLineFailedToBringIsALineFailure)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay({"--hangup-after", "3"})));
    const RunResult r = Zekctl({"write", PutSet("set.zek", SampleBlock())});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "cannot read the relay's hardware type: ")) << r.err;
    EXPECT_FALSE(Contains(r.err, "Hardware Typs stimmen nicht überein!")) << r.err;
    EXPECT_EQ(road_->StoredBlock(), Block{});
}

TEST_F(ZekctlRelay, TripShowsTheRelaysRecordForItsHardwareType)
{
    // Ten bytes as hex, given both to the simulator and to --hex below, so the two commands work
    // on the same record.
    const char* const trip = "e8030000d007f40118ee";
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay({"--trip", trip})));
    for (const char* range : {"2", "7"}) {
        SCOPED_TRACE(range);
        const RunResult r = Zekctl({"trip", "--range", range});
        EXPECT_EQ(r.status, 0) << r.err;
        // The second command is told hardware type 3, while the first has to learn it from the
        // relay; equal output shows that it did. The ranges cover an absolute one and the relative
        // one.
        EXPECT_EQ(r.out, Zekctl({"trip", "--hex", trip, "--hardware", "3", "--range", range}).out);
        EXPECT_TRUE(Contains(r.out, "Ie>")) << r.out;  // a row of the earth-current types
    }
}

TEST_F(ZekctlRelay, DiffPrintsOnlyTheRowsThatDiffer)
{
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay()));
    const std::string sample = Sample().string();
    // Three variants of the sample: one changed factor byte, the same change with hardware type 4,
    // and the unchanged block with a relative range type. Each of them brings in one kind of
    // difference.
    vlk::dt_parameter other = SampleBlock();
    other.block[vlk::param_byte::kFactorI1] = 0x10;
    other.block[15] = vlk::ParameterChecksum(other);
    const std::string changed = PutSet("changed.zek", other);
    other.hardware_type = 4;
    const std::string retyped = PutSet("retyped.zek", other);
    vlk::dt_parameter relative = SampleBlock();
    relative.range_type = vlk::range::kRelative;
    const std::string relative_file = PutSet("relative.zek", relative);

    struct Case {
        std::string a, b;
        int status;
        std::vector<std::string> rows;  // the first two columns of each line
        std::vector<std::string> more = {};
    };
    // Status 0 means equal and 1 means that rows differ, so neither is an error. The sample and
    // the relative file hold the same block: with --range 2 they compare equal, and without it the
    // rated current row differs. A relay has no range type and takes that of the file, which is
    // why it equals both files.
    const Case cases[] = {
        {sample, sample, 0, {}},
        {sample, "relay", 0, {}, {"--range", "7"}},  // --range holds for both sides
        {"relay", sample, 0, {}, {"--range", "4"}},
        {sample, relative_file, 0, {}, {"--range", "2"}},
        {sample, "relay", 0, {}},            // the relay takes the file's range type
        {"relay", relative_file, 0, {}},
        {"relay", "relay", 0, {}},
        {sample, changed, 1, {"Faktor I>\t1.20   x Is"}},
        {"relay", changed, 1, {"Faktor I>\t1.20   x Is"}},
        {sample, retyped, 1, {"Hardware Typ\t3", "Faktor I>\t1.20   x Is"}},
        {sample, relative_file, 1, {"Nennstrom  (W2)\t20.00   [ A ]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " against " + c.b);
        std::vector<std::string> args = {"diff", c.a, c.b};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const RunResult r = Zekctl(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        std::vector<std::string> rows;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // A line has a name and two values, hence exactly two tabs.
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
            // Cuts off the last column, so the expected rows hold the name and the value of the
            // first side, for example "Faktor I>" and "1.20   x Is".
            rows.push_back(line.substr(0, line.rfind('\t')));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// The semaphore files of the links of one process.
std::vector<fs::path> LinkEvents(pid_t pid)
{
    // On Linux a named semaphore "/x" appears as /dev/shm/sem.x, so the leading slash is dropped
    // and "sem." put in front. The dash after the pid keeps process 12 from matching the files of
    // process 123.
    const std::string prefix = "sem." + vlk::NamedEvent::SystemName("linkcore-" + std::to_string(pid) + "-").substr(1);
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    }
    return found;
}

TEST_F(ZekctlRelay, TheEventOfAKilledRunIsRemovedByTheNextRun)
{
    // A silent relay keeps the info command waiting for an answer, which gives the test time to
    // kill it while its event exists.
    ASSERT_NO_FATAL_FAILURE(Start(SampleRelay({"--silent"})));
    // Started directly and not through Zekctl, because the test needs the pid and has to act while
    // the process is running.
    testsupport::ChildProcess killed({(testsupport::BuildBin() / "zekctl").string(), "info"}, {},
                                     road_->env().root() / "killed.out", road_->env().root() / "killed.err");
    // Killed once its event stands with its creator's record (written just
    // after the semaphore is made).
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const auto events = LinkEvents(killed.pid());
        // all_of is true for an empty list, so the wait would end at once without the first test.
        return !events.empty() && std::all_of(events.begin(), events.end(), [](const fs::path& file) {
            return testsupport::ReadFile(file).find("vlk-creator ") != std::string::npos;
        });
    }));
    // Remembered before the kill, since the checks below are about exactly these files.
    const std::vector<fs::path> left = LinkEvents(killed.pid());
    // SIGKILL cannot be caught, so no handler or destructor of the process gets to remove the
    // event.
    killed.Signal(SIGKILL);
    // The process must be gone before the next run, which may remove only events whose creator no
    // longer lives.
    ASSERT_TRUE(killed.Wait(std::chrono::seconds(20)));
    for (const auto& file : left)
        EXPECT_TRUE(fs::exists(file)) << "a killed process removes nothing itself";

    // The simulator answers again from here, so that the next run can succeed and its clean-up is
    // seen in a normal command.
    road_->Control("silent off");
    const RunResult next = Zekctl({"info"});
    EXPECT_EQ(next.status, 0) << next.err;
    for (const auto& file : left)
        EXPECT_FALSE(fs::exists(file)) << file;
}

TEST(ZekctlNoRelay, AFailedConnectionSaysWhyAndEndsWithStatusThree)
{
    struct Case {
        const char* what;
        std::vector<std::string> relay_args;  // none: the chain is not there at all
        std::string words;
    };
    // An empty argument list selects the setup without a chain. The words are the reason that both
    // libraries must give.
    const Case cases[] = {
        {"a relay of another program", {"--wrong-program"}, "wrong program on the relay"},
        {"a silent relay", {"--silent"}, "no relay answers"},
        {"no frame hub", {}, "link to the hub lost"},
    };
    // What zekctl makes of it: a silent relay on a connected line, or none.
    const std::map<std::string, std::string> heads = {
        {"a relay of another program", "zekctl: cannot connect to a relay ("},
        {"a silent relay", "zekctl: no relay answered ("},
        {"no frame hub", "zekctl: cannot connect to a relay ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<chain::Chain> road;
        std::unique_ptr<testsupport::TestEnvironment> env;
        std::unique_ptr<testsupport::PrivateBus> bus;
        if (c.relay_args.empty()) {
            // Sets up an environment and a private bus without a hub. The bus uses a folder of the
            // environment and is declared after it, so it is destroyed first.
            env = std::make_unique<testsupport::TestEnvironment>();
            bus = std::make_unique<testsupport::PrivateBus>(env->service_dir());
        } else {
            road = std::make_unique<chain::Chain>(chain::Relay{24, c.relay_args});
            ASSERT_TRUE(road->ConnectLine());
        }
        const RunResult r = Zekctl({"info"});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, heads.at(c.what))) << r.err;
        EXPECT_FALSE(Contains(r.err, "Geräet")) << "zekctl speaks English: " << r.err;
        // With no library left to try, the message has to list both with their reasons, and
        // without -v being given.
        EXPECT_TRUE(Contains(r.err, "libCallwire8.so: " + c.words)) << r.err;
        EXPECT_TRUE(Contains(r.err, "libCallwire32.so: " + c.words)) << r.err;
    }
}

// A relay command with the line not connected says so at once, before any
// library waits for the relay's answer, and names the command that
// connects it.
TEST(ZekctlNoLine, ARelayCommandWithoutALineSaysSoAtOnce)
{
    chain::Chain road(chain::Relay{24, {"--hardware", "3"}});  // the line is left unconnected
    for (const std::vector<std::string>& command : {std::vector<std::string>{"-v", "info"}, {"-v", "read"}}) {
        SCOPED_TRACE(command[1]);
        const RunResult r = Zekctl(command);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zekctl: cannot reach a relay: the serial line is not connected: connect it with 'zekctl "
                         "line connect DEVICE' (see 'zekctl line ports')\n");
        EXPECT_FALSE(Contains(r.err, "connecting through")) << "no library was tried";
    }
    ASSERT_TRUE(road.ConnectLine());
    const RunResult connected = Zekctl({"info"});
    EXPECT_EQ(connected.status, 0) << connected.err;
}

// A fresh installation maps new clients to no line server: a relay command
// says so and names the command that maps them to the serial line server.
TEST(ZekctlNoLine, ADefaultMappingOfNoServerIsNamedWithItsRemedy)
{
    chain::Chain road(chain::Relay{24, {"--hardware", "3"}});
    ASSERT_TRUE(road.ConnectLine());
    ASSERT_EQ(Zekctl({"hub", "default-mapping", "0"}).status, 0);
    const RunResult r = Zekctl({"info"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "zekctl: cannot connect to a relay (")) << r.err;
    EXPECT_TRUE(Contains(r.err, "the frame hub maps new clients to no line server (default mapping 0): map them to "
                                "the serial line server with 'zekctl hub default-mapping 6'"))
        << r.err;
    ASSERT_EQ(Zekctl({"hub", "default-mapping", "6"}).status, 0);
    const RunResult mapped = Zekctl({"info"});
    EXPECT_EQ(mapped.status, 0) << mapped.err;
}

}  // namespace
