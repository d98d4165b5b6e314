// Load through the real frame hub: 50 links in five client processes
// exchange frames as fast as a fast stand-in line server answers them.
//
// The rule checked: a frame is lost only where a bounded queue is full, and
// a queue can be full only when more frames are in flight than it holds.
// Each link keeps at most one exchange in flight, and each link has its own
// addresses, so its own queue in the hub never holds more than its one
// answer; the queues that all links share (the hub's outbound queue, the
// line server's queue for the hub, the hub's answer queue) hold 20 each.
// - Within capacity (at most 4 exchanges in flight per process, 20 in all)
//   no queue can be full: every exchange is answered, none is refused.
// - Overloaded (all 50 links at once) a shared queue can be full: an
//   exchange may be refused by the hub (its outbound queue was full, code
//   19) or time out (its answer was dropped), but every frame the hub
//   accepted reaches the line server, no link gets more answers than the
//   line server queued for it, and no answer is a wrong one.
// In both runs every client process ends, both servers stay up, and the
// hub's memory stays flat.

#include <signal.h>

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbus/clients.h"
#include "load_report.h"
#include "platform/dbus_activation.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BuildBin;

constexpr int kProcesses = 5;
constexpr int kLinksPerProcess = 10;
constexpr int kRunSeconds = 15;

struct LineCounts {
    std::uint32_t received = 0;
    std::uint32_t queued = 0;
    std::uint32_t dropped = 0;
};

// Resident memory of a process in KiB, from /proc.
long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

// An address-sanitizer build keeps freed memory aside (up to 256 MiB) to
// catch late uses; with a small store the hub's resident memory still tells
// what it holds. The servers inherit the setting through the bus daemon.
std::string SmallQuarantine()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return (options && *options ? std::string(options) + ":" : std::string()) + "quarantine_size_mb=4";
}

class LoadTest : public ::testing::Test {
protected:
    LoadTest() : asan_options_("ASAN_OPTIONS", SmallQuarantine()), bus_(env_.service_dir()) {}

    void SetUp() override
    {
        ASSERT_EQ(testsupport::Run({(BuildBin() / "framehub").string(), "/REGSERVER"}).status, 0);
        std::string error;
        ASSERT_TRUE(vlk::WriteActivationFile(vlkbus::kSerialName, BuildBin() / "load-line-server", &error)) << error;
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "SOFTWARE\\VLK\\VLK_FRAMEHUB", true, key),
                  vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteDword("Default_Mapping", 6), vlk::RegStatus::Ok);

        connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
        hub_ = std::make_unique<vlkbus::HubClient>(*connection_);
        // A monitor keeps the hub running between the runs.
        ASSERT_TRUE(hub_->MonitorNewClient(1, "load test"));
        hub_pid_ = bus_.NameOwnerPid(vlkbus::kHubName);
        ASSERT_TRUE(hub_pid_);
    }

    void TearDown() override
    {
        if (hub_)
            hub_->MonitorRemClient(1);
        hub_.reset();
        connection_.reset();
        for (const char* name : {vlkbus::kHubName, vlkbus::kSerialName}) {
            if (const auto pid = bus_.NameOwnerPid(name)) {
                kill(*pid, SIGTERM);
                testsupport::WaitUntil([&] { return !bus_.NameHasOwner(name); });
            }
        }
    }

    // Runs the client processes to their end; the report of every link.
    std::vector<load::LinkReport> RunClients(int first_address, int in_flight, int answer_wait_ms)
    {
        std::vector<std::unique_ptr<testsupport::ChildProcess>> clients;
        std::vector<fs::path> outputs;
        for (int p = 0; p < kProcesses; ++p) {
            const int first = first_address + 100 * p;
            outputs.push_back(env_.root() / ("load-client-" + std::to_string(first) + ".out"));
            clients.push_back(std::make_unique<testsupport::ChildProcess>(
                std::vector<std::string>{(BuildBin() / "load-client").string(), std::to_string(kLinksPerProcess),
                                         std::to_string(first), std::to_string(kRunSeconds),
                                         std::to_string(in_flight), std::to_string(answer_wait_ms)},
                std::vector<std::string>{}, outputs.back(),
                env_.root() / ("load-client-" + std::to_string(first) + ".err")));
        }
        std::vector<load::LinkReport> reports;
        for (int p = 0; p < kProcesses; ++p) {
            SCOPED_TRACE("client process " + std::to_string(p));
            // Generously bounded: a process that does not end is a deadlock.
            EXPECT_EQ(clients[p]->Wait(std::chrono::seconds(kRunSeconds + 120)), 0);
            std::ifstream in(outputs[p]);
            for (std::string line; std::getline(in, line);) {
                if (const auto report = load::ParseLinkReport(line))
                    reports.push_back(*report);
            }
        }
        EXPECT_EQ(reports.size(), static_cast<std::size_t>(kProcesses * kLinksPerProcess));
        return reports;
    }

    std::map<std::int32_t, LineCounts> LineServerCounts()
    {
        auto stats = sdbus::createProxy(*connection_, vlkbus::kSerialName, load::kStatsPath);
        std::vector<sdbus::Struct<std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t>> rows;
        stats->callMethod(load::kStatsMethod).onInterface(load::kStatsInterface).storeResultsTo(rows);
        std::map<std::int32_t, LineCounts> counts;
        for (const auto& row : rows)
            counts[row.get<0>()] = {row.get<1>(), row.get<2>(), row.get<3>()};
        return counts;
    }

    // Waits until the line server has received every frame the hub accepted
    // (frames may still be on their way when the clients end).
    std::map<std::int32_t, LineCounts> CountsOnceDelivered(const std::vector<load::LinkReport>& reports)
    {
        std::map<std::int32_t, LineCounts> counts;
        testsupport::WaitUntil([&] {
            counts = LineServerCounts();
            return std::all_of(reports.begin(), reports.end(), [&](const load::LinkReport& r) {
                return counts[r.request_address].received >= r.sent;
            });
        });
        return counts;
    }

    void ExpectServersUp()
    {
        EXPECT_EQ(bus_.NameOwnerPid(vlkbus::kHubName), hub_pid_) << "the frame hub ended or was replaced";
        EXPECT_EQ(bus_.NameOwnerPid(vlkbus::kSerialName), line_server_pid_) << "the line server ended";
    }

    testsupport::TestEnvironment env_;
    testsupport::ScopedEnv asan_options_;
    testsupport::PrivateBus bus_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<vlkbus::HubClient> hub_;
    std::optional<pid_t> hub_pid_;
    std::optional<pid_t> line_server_pid_;
};

TEST_F(LoadTest, FiftyLinksLoseFramesOnlyWhereASharedQueueCanBeFull)
{
    // Within capacity: 4 exchanges in flight per process, 20 in all.
    const auto calm = RunClients(10000, 4, 30000);
    line_server_pid_ = bus_.NameOwnerPid(vlkbus::kSerialName);
    ASSERT_TRUE(line_server_pid_) << "the hub never started the line server";
    const auto calm_counts = CountsOnceDelivered(calm);
    for (const load::LinkReport& r : calm) {
        SCOPED_TRACE(load::FormatLinkReport(r));
        const LineCounts& line = calm_counts.at(r.request_address);
        EXPECT_GT(r.sent, 0u);
        EXPECT_EQ(r.answered, r.sent);
        EXPECT_EQ(r.refused + r.other + r.timed_out + r.stale + r.wrong, 0u);
        EXPECT_EQ(line.received, r.sent);
        EXPECT_EQ(line.dropped, 0u);
    }
    ExpectServersUp();
    const long warm_kib = ResidentKiB(*hub_pid_);

    // Overloaded: all 50 links at once.
    const auto busy = RunClients(20000, 0, 2000);
    const auto busy_counts = CountsOnceDelivered(busy);
    for (const load::LinkReport& r : busy) {
        SCOPED_TRACE(load::FormatLinkReport(r));
        const LineCounts& line = busy_counts.at(r.request_address);
        EXPECT_GT(r.sent + r.refused, 0u);
        EXPECT_EQ(r.other, 0u);
        EXPECT_EQ(r.wrong, 0u);
        EXPECT_EQ(line.received, r.sent) << "a frame the hub accepted did not reach the line server";
        EXPECT_LE(r.answered + r.stale, line.queued) << "more answers than the line server gave";
        EXPECT_EQ(r.answered + r.timed_out, r.sent);
    }
    ExpectServersUp();

    // The links of both runs have left the hub again; a frame's worth kept
    // per exchange would be tens of MiB.
    const long end_kib = ResidentKiB(*hub_pid_);
    ASSERT_GT(warm_kib, 0);
    EXPECT_LT(end_kib, warm_kib + 16 * 1024) << "hub resident memory grew from " << warm_kib << " KiB";
}

}  // namespace
