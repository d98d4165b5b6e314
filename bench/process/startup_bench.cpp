// vlk-bench-startup: how long framehub and uartgate take from the start of
// their process to owning their bus name, started as D-Bus activation starts
// them (-Embedding), each run a fresh process on a private bus; and their
// memory once they own the name, before any client came. Measured without a
// display (no window part is loaded: the goal), and for comparison with
// Qt's offscreen platform, where the window part and its window come too.
// The bench asks for the name every kPoll, sleeping between, so that its
// own asking takes no core from the server it measures.
//
//   vlk-bench-startup [--runs N]
//
// Exit status 0 when every run went through, 1 when one failed, 130 when
// interrupted.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/clients.h"
#include "platform/bus_daemon.h"
#include "run_guard.h"
#include "process_memory.h"
#include "stats.h"
#include "testsupport/testsupport.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr auto kStartBound = 20s;
constexpr auto kStopBound = 10s;
constexpr auto kPoll = 200us;
constexpr double kStartGoalMs = 10;

// Where the servers start: the environment they get.
struct Setting {
    const char* name;
    std::vector<std::string> env;
    bool goal;  // the start-up goal holds here
};

const Setting kSettings[] = {
    {"no display", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}, true},
    {"offscreen window", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"}, false},
};

int ParseRuns(int argc, char** argv)
{
    if (argc == 1)
        return 10;
    const int runs = argc == 3 && std::string(argv[1]) == "--runs" ? std::atoi(argv[2]) : 0;
    Require(runs > 0, "usage: vlk-bench-startup [--runs N]");
    return runs;
}

// Asks the bus daemon, over one connection kept open, whether a name has an owner.
class OwnerProbe {
public:
    explicit OwnerProbe(const std::string& address)
        : connection_(sdbus::createSessionBusConnectionWithAddress(address)), daemon_(*connection_)
    {
    }

    bool Owned(const std::string& name)
    {
        std::string error;
        const std::optional<bool> owned = daemon_.NameHasOwner(name, &error);
        Require(owned.has_value(), "the bus daemon did not answer: " + error);
        return *owned;
    }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    vlk::BusDaemon daemon_;
};

struct Startup {
    double ms = 0;
    ProcessMemory memory;
};

// One start: from just before the fork until the name is owned.
Startup StartOnce(const std::string& program, const std::string& bus_name, const Setting& setting, OwnerProbe& probe)
{
    Require(!probe.Owned(bus_name), bus_name + " is owned before the start");
    const auto start = Clock::now();
    testsupport::ChildProcess server({(testsupport::BuildBin() / program).string(), "-Embedding"}, setting.env);
    while (!probe.Owned(bus_name)) {
        Require(server.Running(), program + " ended before it owned " + bus_name);
        Require(Clock::now() - start < kStartBound, program + " did not own " + bus_name + " in time");
        std::this_thread::sleep_for(kPoll);
    }
    Startup result{ElapsedMs(start), {}};
    const auto memory = ReadProcessMemory(server.pid());
    Require(memory.has_value(), "cannot read the memory of " + program);
    result.memory = *memory;
    server.Signal(SIGTERM);
    const auto status = server.Wait(kStopBound);
    Require(status.has_value(), program + " did not end on SIGTERM");
    testsupport::WaitUntil([&] { return !probe.Owned(bus_name); });
    return result;
}

void Measure(const std::string& program, const std::string& bus_name, const Setting& setting, int runs,
             std::vector<std::string>& summary_rows, std::vector<std::string>& memory_rows, std::vector<Goal>& goals)
{
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(env.service_dir());
    OwnerProbe probe(bus.address());
    std::vector<double> times;
    std::optional<ProcessMemory> last;
    for (int i = 0; i < runs; ++i) {
        StopIfInterrupted();
        const Startup run = StartOnce(program, bus_name, setting, probe);
        times.push_back(run.ms);
        last = run.memory;
    }
    const Summary summary = Summarise(times);
    const std::string row = program + ", " + setting.name;
    summary_rows.push_back(SummaryRow(row, summary));
    memory_rows.push_back(MemoryRow(row, *last));
    if (!setting.goal)
        return;
    goals.push_back({program + " start-up, median ms", summary.median, true, kStartGoalMs});
    goals.push_back({program + " PSS once started, MiB", last->pss_kib / 1024.0, true, 40});
}

void Run(int runs)
{
    std::vector<std::string> times, memory;
    std::vector<Goal> goals;
    for (const Setting& setting : kSettings) {
        Measure("framehub", vlkbus::kHubName, setting, runs, times, memory, goals);
        Measure("uartgate", vlkbus::kSerialName, setting, runs, times, memory, goals);
    }
    std::printf("\n5. Start-up: process start to bus name owned, started with -Embedding, %d runs each;\n"
                "   polled every %lld us (the goal holds without a display)\n",
                runs, static_cast<long long>(kPoll.count()));
    std::printf("%s\n", SummaryHeader("ms").c_str());
    for (const std::string& row : times)
        std::printf("%s\n", row.c_str());
    std::printf("\n   Memory once the name is owned, no client yet (last run)\n%s\n", MemoryHeader().c_str());
    for (const std::string& row : memory)
        std::printf("%s\n", row.c_str());
    PrintGoals(goals);
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("vlk-bench-startup", [&] { Run(ParseRuns(argc, argv)); });
}
