// vlk-bench-hub: the frame hub with many registered clients. A hub started
// by hand (as a user starts it, so that it stays when its clients leave)
// on a private bus takes N clients, each registered as a link registers
// one (CDNewClient and one CDAddMapping), through several connections of
// its own (a connection may hold at most 256 registrations), every client
// with a name of its own, as new names are the costly case: each is stored
// in the mapping key. Measured: the time of each registration, the hub's
// memory before, with all N registered and after all have left, and every
// figure beside its goal.
//
//   vlk-bench-hub [--clients N]
//
// Exit status 0 when every measurement ran, 1 when one failed, 130 when
// interrupted.

#include <sdbus-c++/sdbus-c++.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbus/clients.h"
#include "platform/bus_callers.h"
#include "process_memory.h"
#include "run_guard.h"
#include "stats.h"
#include "testsupport/testsupport.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr int kDefaultClients = 10000;
constexpr int kSampleClients = 1000;  // registrations compared at the start and at the end
constexpr double kMostPssMiB = 40;
constexpr double kMostGrowthAfterLeaving = 1.10;
constexpr double kMostSlowdown = 1.2;
constexpr auto kStopBound = 10s;
constexpr std::int32_t kWarmUpIds = 1'000'000;  // ids of the clients that come and go before the measurement

int ParseClients(int argc, char** argv)
{
    if (argc == 1)
        return kDefaultClients;
    if (argc == 3 && std::string(argv[1]) == "--clients")
        return std::stoi(argv[2]);
    throw std::runtime_error("usage: vlk-bench-hub [--clients N]");
}

ProcessMemory Memory(pid_t pid)
{
    const auto memory = ReadProcessMemory(pid);
    Require(memory.has_value(), "cannot read the frame hub's memory");
    return *memory;
}

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

double Mean(const std::vector<double>& samples, std::size_t first, std::size_t count)
{
    return std::accumulate(samples.begin() + static_cast<std::ptrdiff_t>(first),
                           samples.begin() + static_cast<std::ptrdiff_t>(first + count), 0.0) /
           static_cast<double>(count);
}

// One bus connection with the hub's client interface on it.
struct Caller {
    Caller() : connection(sdbus::createSessionBusConnection()), hub(*connection) {}
    std::unique_ptr<sdbus::IConnection> connection;
    vlkbus::HubClient hub;
};

struct Round {
    std::vector<double> times;  // of each registration, ms
    ProcessMemory full;         // the hub with every client registered
    ProcessMemory left;         // after they left, and their connections with them
};

// The clients register through connections of their own, one after
// another, then leave.
Round RegisterAndLeave(pid_t hub, int clients)
{
    const auto per_caller = static_cast<int>(vlk::kMaxRegistrationsPerConnection);
    std::vector<std::unique_ptr<Caller>> callers;
    for (int i = 0; i < (clients + per_caller - 1) / per_caller; ++i)
        callers.push_back(std::make_unique<Caller>());
    Round round;
    round.times.reserve(static_cast<std::size_t>(clients));
    for (int id = 1; id <= clients; ++id) {
        if (id % 1000 == 0)
            StopIfInterrupted();
        auto& hub_client = callers[static_cast<std::size_t>((id - 1) / per_caller)]->hub;
        const auto began = Clock::now();
        const bool registered = hub_client.CDNewClient(id, "bench client " + std::to_string(id)) &&
                                hub_client.CDAddMapping(id, 100, 101, "ZEK", "RPC_DSP");
        round.times.push_back(ElapsedMs(began));
        Require(registered, "the hub refused client " + std::to_string(id));
    }
    round.full = Memory(hub);
    for (int id = 1; id <= clients; ++id) {
        auto& hub_client = callers[static_cast<std::size_t>((id - 1) / per_caller)]->hub;
        Require(hub_client.CDRemClient(id), "the hub did not remove client " + std::to_string(id));
    }
    // One more call on a new connection finds the hub after it saw the
    // others leave.
    callers.clear();
    Caller after;
    Require(after.hub.CDNewClient(0, "bench warm-up") && after.hub.CDRemClient(0), "the hub refused a client");
    round.left = Memory(hub);
    return round;
}

void Run(int clients)
{
    Require(clients >= 2 * kSampleClients, "at least " + std::to_string(2 * kSampleClients) + " clients");
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(env.service_dir());
    testsupport::ChildProcess hub_process({(testsupport::BuildBin() / "framehub").string()});
    Require(testsupport::WaitUntil([&] { return bus.NameOwnerPid(vlkbus::kHubName) == hub_process.pid(); }),
            "the frame hub did not start");
    const pid_t hub = hub_process.pid();

    const auto per_caller = static_cast<int>(vlk::kMaxRegistrationsPerConnection);
    // A connection's worth of clients comes and goes first, and the
    // connection with them: what the hub needs for clients at all (the code
    // that serves them, the memory given back after many left) counts as
    // its start.
    {
        Caller warm_up;
        for (int id = 1; id <= per_caller; ++id)
            Require(warm_up.hub.CDNewClient(kWarmUpIds + id, "bench warm-up " + std::to_string(id)),
                    "the hub refused a client");
        for (int id = 1; id <= per_caller; ++id)
            Require(warm_up.hub.CDRemClient(kWarmUpIds + id), "the hub did not remove a client");
    }
    Caller before;
    Require(before.hub.CDNewClient(0, "bench warm-up") && before.hub.CDRemClient(0), "the hub refused a client");
    const ProcessMemory start = Memory(hub);

    const Round first_round = RegisterAndLeave(hub, clients);
    // The same names again: the key knows them now, and what the clients
    // leave behind shows without the names the hub keeps.
    const Round second_round = RegisterAndLeave(hub, clients);
    const std::vector<double>& times = first_round.times;
    const ProcessMemory& full = first_round.full;
    const ProcessMemory& left = first_round.left;

    const double first = Mean(times, 0, kSampleClients);
    const double last = Mean(times, times.size() - kSampleClients, kSampleClients);
    const Summary all = Summarise(times);
    std::printf("\n9. The frame hub with %d registered clients (CDNewClient and CDAddMapping each, new names)\n",
                clients);
    std::printf("%s\n%s\n", SummaryHeader("ms").c_str(), SummaryRow("registration", all).c_str());
    std::printf("   first %d: %.3f ms mean, last %d: %.3f ms mean\n", kSampleClients, first, kSampleClients, last);
    std::printf("   PSS of the hub (of it anonymous): %.1f (%.1f) MiB at the start, %.1f (%.1f) MiB with %d clients,"
                " %.1f (%.1f) MiB after they left\n",
                MiB(start.pss_kib), MiB(start.pss_anon_kib), MiB(full.pss_kib), MiB(full.pss_anon_kib), clients,
                MiB(left.pss_kib), MiB(left.pss_anon_kib));
    std::printf("   the same names again: %.1f (%.1f) MiB with them, %.1f (%.1f) MiB after they left,"
                " registration %.3f ms median\n",
                MiB(second_round.full.pss_kib), MiB(second_round.full.pss_anon_kib), MiB(second_round.left.pss_kib),
                MiB(second_round.left.pss_anon_kib), Summarise(second_round.times).median);
    PrintGoals({
        {"PSS with " + std::to_string(clients) + " clients, MiB", MiB(full.pss_kib), true, kMostPssMiB},
        {"PSS after they left / at the start", static_cast<double>(left.pss_kib) / static_cast<double>(start.pss_kib),
         true, kMostGrowthAfterLeaving},
        {"last " + std::to_string(kSampleClients) + " registrations / first", last / first, true, kMostSlowdown},
    });

    hub_process.Signal(SIGTERM);
    Require(hub_process.Wait(kStopBound).has_value(), "the frame hub did not end on SIGTERM");
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("vlk-bench-hub", [&] { Run(ParseClients(argc, argv)); });
}
