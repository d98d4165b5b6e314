// vlk-bench-load: many clients on one line. For each number of clients k,
// k device clients (Callwire32, each with a link of its own, all on the
// addresses 100 and 101 as every program's client is) read the trip values
// back to back, each on a thread of its own, for a while; first every
// client has made one exchange (its identification and one read), then all
// start at once. Counted: the calls answered in time (goodput), the
// exchanges that took place on the line (the answers at 101 that a monitor
// of the hub saw), and so the exchanges whose answer no caller took (their
// caller had given up), the calls each client got through and those the
// hub refused. Then the memory and threads of both servers from the first
// run to the last. The same on the pseudo-terminal and on a line of real
// byte times (relay-sim --baud), and every figure beside its goal.
//
//   vlk-bench-load [--seconds S] [--baud B] [--clients K,K,...]
//
// Exit status 0 when every measurement ran, 1 when one failed, 130 when
// interrupted.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process_memory.h"
#include "run_guard.h"
#include "stats.h"
#include "testsupport/chain_fixture.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

struct Options {
    double seconds = 15;
    int baud = 19200;
    std::vector<int> clients = {1, 4, 16, 20, 24, 64, 128};
};

// The line server writes one frame per 50 ms pause and a pseudo-terminal
// never slows its writes (relay-sim --baud delays only what relay-sim
// itself reads and writes), so both lines carry 20 exchanges a second.
constexpr double kLineRate = 20.0;
constexpr double kGoodputShare = 0.97;
constexpr double kFairShareHalf = 0.5;
constexpr auto kReadyBound = 180s;      // every client's first exchange
constexpr auto kRefusedPause = 50ms;    // a client's pause after a failed call before it calls again
constexpr std::uint32_t kFrameRefused = 19;  // the link's code for a frame the hub refused
constexpr auto kMonitorPoll = 50ms;
constexpr auto kSettle = 300ms;          // after the last call, for answers still on the line
constexpr int kMonitorId = 9001;
constexpr std::int32_t kAnswerAddress = 101;

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--seconds")
            options.seconds = std::stod(value);
        else if (name == "--baud")
            options.baud = std::stoi(value);
        else if (name == "--clients") {
            options.clients.clear();
            std::stringstream list(value);
            for (std::string k; std::getline(list, k, ',');)
                options.clients.push_back(std::stoi(k));
        } else
            throw std::runtime_error("usage: vlk-bench-load [--seconds S] [--baud B] [--clients K,K,...]");
    }
    if (argc % 2 == 0)
        throw std::runtime_error("usage: vlk-bench-load [--seconds S] [--baud B] [--clients K,K,...]");
    return options;
}

struct ServerState {
    long rss_kib = 0;
    long threads = 0;
};

ServerState ReadServer(const chain::Chain& road, const char* bus_name)
{
    const auto pid = road.ServerPid(bus_name);
    Require(pid.has_value(), std::string("no owner of ") + bus_name);
    const auto memory = ReadProcessMemory(*pid);
    Require(memory.has_value(), std::string("no memory figures of ") + bus_name);
    return {memory->rss_kib, memory->threads};
}

// Counts the answers that came from the line while it runs.
class LineCounter {
public:
    explicit LineCounter(chain::Chain& road)
        : monitor_(road.connection(), kMonitorId, kAnswerAddress, kAnswerAddress),
          thread_([this] { Poll(); })
    {
        Require(monitor_.started(), "the hub's monitor did not start");
    }
    ~LineCounter() { StopPolling(); }
    // Counting starts anew (the monitor's connection is used by one thread at a time).
    void Reset()
    {
        StopPolling();
        Take();
        answers_ = 0;
        StartPolling();
    }
    // The answers since the reset, with what waits at the hub now.
    long long Count()
    {
        StopPolling();
        Take();
        StartPolling();
        return answers_;
    }

private:
    void StartPolling()
    {
        stop_ = false;
        thread_ = std::thread([this] { Poll(); });
    }
    void StopPolling()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    void Take()
    {
        for (const framequeue::FrameBlock& block : monitor_.Drain())
            answers_ += block.address == kAnswerAddress;
    }
    void Poll()
    {
        while (!stop_) {
            Take();
            std::this_thread::sleep_for(kMonitorPoll);
        }
    }

    chain::Monitor monitor_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> answers_{0};
    std::thread thread_;
};

struct ClientCounts {
    long long answered = 0;         // within the run's time
    long long answered_after = 0;   // by the calls under way when the time was up
    long long refused = 0;
    long long failed = 0;
};

struct RunResult {
    int clients = 0;
    double goodput = 0;        // answered calls a second
    long long line_answers = 0;  // exchanges on the line, the run's and those of the calls under way at its end
    long long wasted = 0;        // exchanges on the line whose answer no caller took in time
    long long fewest = 0;      // the fewest calls one client got through
    double fair_share = 0;     // the calls each would get with the line shared evenly
    long long refused = 0;
    long long failed = 0;
};

RunResult RunClients(chain::Chain& road, LineCounter& line, int k, double seconds)
{
    std::vector<std::unique_ptr<chain::LoadedClient>> clients;
    for (int i = 0; i < k; ++i) {
        clients.push_back(road.Load("libCallwire32.so"));
        Require(clients.back()->ok(), "a client library did not load");
    }
    std::vector<ClientCounts> counts(static_cast<std::size_t>(k));
    std::latch ready(k);
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> gave_up{false};
    std::atomic<std::uint32_t> last_failure{0};
    const auto ready_by = Clock::now() + kReadyBound;

    std::vector<std::thread> threads;
    for (int i = 0; i < k; ++i) {
        threads.emplace_back([&, i] {
            chain::LoadedClient& client = *clients[static_cast<std::size_t>(i)];
            std::uint8_t trip[10];
            // First its identification and one read, as every client's first operation.
            for (std::uint32_t result; (result = client->ReadTripValues(trip)) != 0;) {
                if (Clock::now() > ready_by || InterruptRequested()) {
                    gave_up = true;
                    last_failure = result;
                    break;
                }
                std::this_thread::sleep_for(kRefusedPause);
            }
            ready.count_down();
            go.wait(false);
            ClientCounts& mine = counts[static_cast<std::size_t>(i)];
            while (!stop) {
                const std::uint32_t result = client->ReadTripValues(trip);
                if (stop) {
                    mine.answered_after += result == 0;
                    break;
                }
                if (result == 0) {
                    ++mine.answered;
                } else {
                    // A program tries again after a short pause, not in a loop.
                    ++(result == kFrameRefused ? mine.refused : mine.failed);
                    std::this_thread::sleep_for(kRefusedPause);
                }
            }
        });
    }
    ready.wait();
    line.Reset();
    const auto start = Clock::now();
    go = true;
    go.notify_all();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end && !InterruptRequested())
        std::this_thread::sleep_for(100ms);
    stop = true;
    const double elapsed = ElapsedMs(start) / 1000.0;
    for (auto& thread : threads)
        thread.join();
    // Every call has ended; an answer still on its way would be one that no
    // caller waited for.
    std::this_thread::sleep_for(kSettle);
    const long long line_answers = line.Count();
    StopIfInterrupted();
    Require(!gave_up, "a client made no exchange within " + std::to_string(kReadyBound.count()) +
                          " s (its last call ended with " + std::to_string(last_failure) + ")");

    RunResult r;
    r.clients = k;
    long long answered = 0;
    long long taken = 0;  // answers that reached their caller in time, also after the run's time
    r.fewest = counts.front().answered;
    for (const ClientCounts& c : counts) {
        answered += c.answered;
        taken += c.answered + c.answered_after;
        r.refused += c.refused;
        r.failed += c.failed;
        r.fewest = std::min(r.fewest, c.answered);
    }
    r.goodput = static_cast<double>(answered) / elapsed;
    r.line_answers = line_answers;
    r.wasted = line_answers - taken;
    r.fair_share = static_cast<double>(answered) / k;
    return r;
}

struct LineRuns {
    std::vector<RunResult> runs;
    ServerState hub_first, hub_last, line_first, line_last;
};

LineRuns RunLine(const chain::Relay& relay, const Options& options, const std::string& title)
{
    chain::Chain road(relay);
    Require(road.ConnectLine(), "the serial line server did not open the line");
    LineCounter line(road);
    LineRuns result;
    std::printf("\n%s\n", title.c_str());
    std::printf("  %7s %10s %8s %9s %8s %12s %10s %8s %7s\n", "clients", "goodput/s", "of line", "line exch",
                "wasted", "fewest/fair", "refused", "failed", "");
    for (std::size_t i = 0; i < options.clients.size(); ++i) {
        StopIfInterrupted();
        const RunResult r = RunClients(road, line, options.clients[i], options.seconds);
        // The servers as the first run left them, and as the last did.
        const ServerState hub = ReadServer(road, vlkbus::kHubName);
        const ServerState serial = ReadServer(road, vlkbus::kSerialName);
        if (i == 0) {
            result.hub_first = hub;
            result.line_first = serial;
        }
        result.hub_last = hub;
        result.line_last = serial;
        std::printf("  %7d %10.2f %7.1f%% %9lld %8lld %5lld/%-6.1f %10lld %8lld\n", r.clients, r.goodput,
                    100.0 * r.goodput / kLineRate, r.line_answers, r.wasted, r.fewest, r.fair_share, r.refused,
                    r.failed);
        std::fflush(stdout);
        result.runs.push_back(r);
    }
    std::printf("  servers after the first run and after the last: frame hub %ld -> %ld KiB, %ld -> %ld threads; "
                "serial line server %ld -> %ld KiB, %ld -> %ld threads\n",
                result.hub_first.rss_kib, result.hub_last.rss_kib, result.hub_first.threads, result.hub_last.threads,
                result.line_first.rss_kib, result.line_last.rss_kib, result.line_first.threads,
                result.line_last.threads);
    return result;
}

void AddGoals(const LineRuns& line, const std::string& where, std::vector<Goal>& goals)
{
    for (const RunResult& r : line.runs) {
        const std::string k = std::to_string(r.clients) + " clients, " + where;
        goals.push_back({"goodput / line's rate, " + k, r.goodput / kLineRate, false, kGoodputShare});
        goals.push_back({"exchanges no caller took, " + k, static_cast<double>(r.wasted), true, 0});
        goals.push_back({"fewest calls of a client / fair share, " + k,
                         r.fair_share > 0 ? static_cast<double>(r.fewest) / r.fair_share : 0, false,
                         kFairShareHalf});
    }
    const auto grown = [](long first, long last) { return first > 0 ? static_cast<double>(last) / first : 0; };
    goals.push_back({"frame hub memory, last run / first, " + where,
                     grown(line.hub_first.rss_kib, line.hub_last.rss_kib), true, 1.10});
    goals.push_back({"serial line server memory, last run / first, " + where,
                     grown(line.line_first.rss_kib, line.line_last.rss_kib), true, 1.10});
    goals.push_back({"frame hub threads, last run - first, " + where,
                     static_cast<double>(line.hub_last.threads - line.hub_first.threads), true, 0});
    goals.push_back({"serial line server threads, last run - first, " + where,
                     static_cast<double>(line.line_last.threads - line.line_first.threads), true, 0});
}

void Run(const Options& options)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options.seconds);
    const std::string baud = std::to_string(options.baud);
    const LineRuns pty = RunLine({24, {}}, options,
                                 "7. Many clients on one line, pseudo-terminal: " + std::string(seconds) +
                                     " s each, ReadTripValues back to back");
    const LineRuns line = RunLine({24, {"--baud", baud}}, options,
                                  "7b. The same on a " + baud + " Bd line (relay-sim --baud " + baud + ")");
    std::printf("  the line's rate: %.0f exchanges a second (one 50 ms pause before each frame)\n", kLineRate);
    std::vector<Goal> goals;
    AddGoals(pty, "pseudo-terminal", goals);
    AddGoals(line, baud + " Bd", goals);
    PrintGoals(goals);
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("vlk-bench-load", [&] { Run(ParseOptions(argc, argv)); });
}
