// vlk-bench-exchange: the time of one exchange through the whole chain
// (Callwire32 -> linkcore -> framehub -> uartgate -> pty -> relay-sim and
// back) against the floor (the same request written straight to a second
// relay-sim on the same kind of pty, framed the same way) and against the
// serial line server alone, measured in turns in one run; the exchanges per
// second that each sustains; the cost of one bus call to each server; the
// servers' memory after the burst; `zekctl info` and `zekctl read` end to
// end against the exchanges they make, and the main program's connect +
// read with its exchanges and time. Then the exchange time once more on a
// line that takes a real line's byte time (relay-sim --baud), the
// chain/floor ratios of both lines side by side; the chain over ser2net on 127.0.0.1 (RFC 2217 and raw
// TCP) in front of the same pseudo-terminal against the chain on it, where
// ser2net is installed; and every figure that has a goal beside its goal,
// among them the chain's exchange on the pseudo-terminal over the bare
// 50 ms pause before each frame (a pseudo-terminal adds no byte times).
//
//   vlk-bench-exchange [--exchanges N] [--seconds S] [--clients K] [--baud B] [--commands C]
//
// Exit status 0 when every measurement ran, 1 when one failed, 130 when
// interrupted.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "device/device_client.h"
#include "direct_line.h"
#include "process_memory.h"
#include "rpc_basis/rpc_frame.h"
#include "rpc_zek/zek_variant.h"
#include "run_guard.h"
#include "serial_server_client.h"
#include "stats.h"
#include "testsupport/chain_fixture.h"
#include "testsupport/ser2net.h"
#include "uartgate/serial_core.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

struct Options {
    int exchanges = 200;  // per side in the timed comparison
    double seconds = 5;   // per throughput run
    int clients = 4;      // concurrent clients of the second throughput run
    int baud = 19200;     // the line of the second exchange-time comparison
    int commands = 10;    // runs of `zekctl info`
};

constexpr int kWarmUpExchanges = 5;
constexpr int kBusCalls = 1000;
constexpr int kIdleBusCalls = 60;  // each after 50 ms of idle
constexpr std::uint16_t kFirstAddress = 100;
constexpr std::int32_t kSerialClientAddress = 200;
// The client library's whole budget for one exchange: 3 attempts of 1000 ms.
constexpr auto kFloorTimeout = 3000ms;

// One exchange; true when a right answer came.
using Exchange = std::function<bool()>;

bool ParsePositive(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out > 0;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        double value = 0;
        if (i + 1 >= argc || !ParsePositive(argv[i + 1], value))
            throw std::runtime_error(
                "usage: vlk-bench-exchange [--exchanges N] [--seconds S] [--clients K] [--baud B] [--commands C]");
        ++i;
        if (name == "--exchanges")
            options.exchanges = static_cast<int>(value);
        else if (name == "--seconds")
            options.seconds = value;
        else if (name == "--clients")
            options.clients = static_cast<int>(value);
        else if (name == "--baud")
            options.baud = static_cast<int>(value);
        else if (name == "--commands")
            options.commands = static_cast<int>(value);
        else
            throw std::runtime_error("unknown option " + name);
    }
    return options;
}

// The request of ReadTripValues as the client library builds it, for the
// floor, and the check of its answer.
class TripValuesRequest {
public:
    std::vector<std::uint8_t> Next()
    {
        const auto sizes = zek::ProcedurePayloadSizes(zek::kCallwire32, zek::kProcReadTripValues);
        std::vector<std::uint8_t> frame(rpc::kRpcHeaderSize + sizes.request, 0);
        rpc::WriteRpcHeader(frame.data(), {zek::kProcReadTripValues, 0, ++call_count_});
        return frame;
    }

    bool IsAnswer(const framequeue::FrameBlock& block) const
    {
        const auto sizes = zek::ProcedurePayloadSizes(zek::kCallwire32, zek::kProcReadTripValues);
        if (block.length != static_cast<std::uint32_t>(rpc::kRpcHeaderSize + sizes.answer))
            return false;
        const rpc::RpcHeader header = rpc::ReadRpcHeader(block.data.data());
        return header.function_index == zek::kProcReadTripValues && header.function_error_code == 0 &&
               header.call_count == call_count_;
    }

private:
    std::uint16_t call_count_ = 0xFFFF;
};

Exchange ChainExchange(chain::LoadedClient& client)
{
    return [&client] {
        std::uint8_t trip[zek::kTripRecordSize];
        return client->ReadTripValues(trip) == 0;
    };
}

Exchange FloorExchange(CDirectLine& line, std::int32_t address)
{
    return [&line, address, request = TripValuesRequest()]() mutable {
        framequeue::FrameBlock answer;
        return line.Exchange(address, request.Next(), kFloorTimeout, answer) && request.IsAnswer(answer);
    };
}

Exchange SerialServerExchange(CSerialServerClient& client)
{
    return [&client, request = TripValuesRequest()]() mutable {
        framequeue::FrameBlock answer;
        return client.Exchange(request.Next(), kFloorTimeout, answer) && request.IsAnswer(answer);
    };
}

struct Side {
    std::string name;
    Exchange exchange;
    std::vector<double> ms;
};

double TimedMs(const Side& side)
{
    const auto start = Clock::now();
    Require(side.exchange(), "an exchange failed: " + side.name);
    return ElapsedMs(start);
}

// The chain's time over the floor's, at the median and at the 99th
// percentile, and the chain's median exchange.
struct Ratio {
    double median = 0;
    double p99 = 0;
    double chain_median_ms = 0;
};

// The sides take turns, so that the load of the machine falls on all alike.
// The first side is the chain, the last the floor.
Ratio CompareExchangeTimes(const std::string& title, std::vector<Side> sides, int count)
{
    for (int i = 0; i < kWarmUpExchanges; ++i) {
        for (const Side& side : sides)
            TimedMs(side);
    }
    for (int i = 0; i < count; ++i) {
        StopIfInterrupted();
        for (Side& side : sides)
            side.ms.push_back(TimedMs(side));
    }
    std::printf("\n%s\n", title.c_str());
    std::printf("%s\n", SummaryHeader("ms").c_str());
    std::vector<Summary> summaries;
    for (const Side& side : sides) {
        summaries.push_back(Summarise(side.ms));
        std::printf("%s\n", SummaryRow(side.name, summaries.back()).c_str());
    }
    const Summary& c = summaries.front();
    const Summary& f = summaries.back();
    const Ratio ratio{c.median / f.median, c.p99 / f.p99, c.median};
    std::printf("  chain / floor: median %.4f, p99 %.4f\n", ratio.median, ratio.p99);
    for (std::size_t i = 0; i + 1 < sides.size(); ++i) {
        std::printf("  %s over the floor: median %.3f ms, p99 %.3f ms\n", sides[i].name.c_str(),
                    summaries[i].median - f.median, summaries[i].p99 - f.p99);
    }
    return ratio;
}

// The timed exchanges of the serial line server's client, by phase.
void PrintPhases(const std::vector<ExchangePhases>& all)
{
    const std::vector<ExchangePhases> timed(all.begin() + std::min<std::size_t>(kWarmUpExchanges, all.size()),
                                            all.end());
    const auto phase = [&](double ExchangePhases::*field) {
        std::vector<double> ms;
        for (const ExchangePhases& p : timed)
            ms.push_back(p.*field);
        return Summarise(ms);
    };
    std::printf("\n   The serial line server's client by phase\n%s\n", SummaryHeader("ms").c_str());
    std::printf("%s\n", SummaryRow("ZEKSendFrame call", phase(&ExchangePhases::send_ms)).c_str());
    std::printf("%s\n", SummaryRow("until the event is set", phase(&ExchangePhases::wait_ms)).c_str());
    std::printf("%s\n", SummaryRow("ZEKReceiveFrame call", phase(&ExchangePhases::fetch_ms)).c_str());
}

struct Rate {
    long exchanges = 0;
    long failures = 0;
    double per_second = 0;
};

// Runs every exchange in a thread of its own, over and over, for the time.
Rate Sustain(const std::vector<Exchange>& exchanges, double seconds)
{
    std::atomic<long> done{0}, failed{0};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (const Exchange& exchange : exchanges) {
        threads.emplace_back([&, exchange] {
            while (Clock::now() < end && !InterruptRequested())
                (exchange() ? done : failed).fetch_add(1);
        });
    }
    for (std::thread& t : threads)
        t.join();
    StopIfInterrupted();
    const double elapsed_s = ElapsedMs(start) / 1000.0;
    return {done.load(), failed.load(), static_cast<double>(done.load()) / elapsed_s};
}

void PrintRate(const char* name, const Rate& rate)
{
    std::printf("  %-34s %8.2f /s  (%ld exchanges, %ld failed)\n", name, rate.per_second, rate.exchanges,
                rate.failures);
    Require(rate.failures == 0 && rate.exchanges > 0, std::string("sustained exchanges failed: ") + name);
}

std::uint16_t Address(int index)
{
    return static_cast<std::uint16_t>(kFirstAddress + 2 * index);
}

// The first client is the one of the comparison; the others get address
// pairs of their own, as relay-sim answers at the request address + 1.
// The chain's rate with one client.
double MeasureThroughput(chain::Chain& road, chain::LoadedClient& first, CDirectLine& floor_line,
                         const Options& options)
{
    std::vector<std::unique_ptr<chain::LoadedClient>> more;
    std::vector<Exchange> chain_side{ChainExchange(first)};
    std::vector<Exchange> floor_side{FloorExchange(floor_line, Address(0))};
    for (int i = 1; i < options.clients; ++i) {
        more.push_back(road.Load("libCallwire32.so", Address(i), static_cast<std::uint16_t>(Address(i) + 1)));
        Require(more.back()->ok(), "no client from libCallwire32.so");
        Require(ChainExchange(*more.back())(), "a further client cannot talk to the relay");
        chain_side.push_back(ChainExchange(*more.back()));
        floor_side.push_back(FloorExchange(floor_line, Address(i)));
    }
    std::printf("\n2. Exchanges per second, each client exchanging back to back for %.1f s\n", options.seconds);
    const std::string many = " (" + std::to_string(options.clients) + " clients)";
    const Rate one = Sustain({chain_side.front()}, options.seconds);
    PrintRate("chain (1 client)", one);
    PrintRate("floor (1 client)", Sustain({floor_side.front()}, options.seconds));
    PrintRate(("chain" + many).c_str(), Sustain(chain_side, options.seconds));
    PrintRate(("floor" + many).c_str(), Sustain(floor_side, options.seconds));
    return one.per_second;
}

// A call that every server refuses at once: a frame block for a client id
// nobody registered. It costs what one hop of a frame costs on the bus:
// back to back, and after the caller and the server slept as long as they do
// while a frame is on the line.
template <typename Proxy, typename Call>
Summary RefusedCallMicros(sdbus::IConnection& connection, Call call, int count, std::chrono::milliseconds idle)
{
    Proxy proxy(connection);
    const vlkbus::BusFrame frame = vlkbus::ToBusFrame(framequeue::FrameBlock{});
    constexpr std::int32_t kNobody = 0x7FFFFF00;
    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        StopIfInterrupted();
        std::this_thread::sleep_for(idle);
        const auto start = Clock::now();
        const bool accepted = (proxy.*call)(kNobody, frame);
        micros.push_back(ElapsedMs(start) * 1000.0);
        Require(!accepted, "a server accepted a frame of an unknown client");
    }
    return Summarise(micros);
}

void MeasureBusCalls(chain::Chain& road)
{
    std::printf("\n3. One bus call with a frame block (refused: unknown client), round trip\n");
    std::printf("%s\n", SummaryHeader("us").c_str());
    for (const auto& [label, idle, count] : {std::tuple{"", 0ms, kBusCalls}, {", 50 ms idle", 50ms, kIdleBusCalls}}) {
        const auto hub = RefusedCallMicros<vlkbus::HubClient>(road.connection(), &vlkbus::HubClient::CDSendFrame,
                                                              count, idle);
        std::printf("%s\n", SummaryRow(std::string("framehub CDSendFrame") + label, hub).c_str());
        const auto serial = RefusedCallMicros<vlkbus::SerialClient>(road.connection(),
                                                                    &vlkbus::SerialClient::ZEKSendFrame, count, idle);
        std::printf("%s\n", SummaryRow(std::string("uartgate ZEKSendFrame") + label, serial).c_str());
    }
}

// The goal lines of the servers' PSS.
std::vector<Goal> MeasureMemory(const chain::Chain& road)
{
    std::printf("\n4. Memory of the servers after the exchanges above\n%s\n", MemoryHeader().c_str());
    std::vector<Goal> goals;
    for (const auto& [label, name] : {std::pair{"framehub", vlkbus::kHubName}, {"uartgate", vlkbus::kSerialName}}) {
        const auto pid = road.bus().NameOwnerPid(name);
        Require(pid.has_value(), std::string(label) + " does not run");
        const auto memory = ReadProcessMemory(*pid);
        Require(memory.has_value(), std::string("cannot read the memory of ") + label);
        std::printf("%s\n", MemoryRow(label, *memory).c_str());
        goals.push_back({std::string(label) + " PSS after the burst, MiB", memory->pss_kib / 1024.0, true, 40});
    }
    return goals;
}

// One run of a relay operation from its start to its end: "" when it
// succeeded, else why not.
using RelayRun = std::function<std::string()>;

// A relay operation run one after the other: the first run (which may
// learn which client library the line wants) and the runs after it, each
// with the exchanges that relay-sim counted on the line.
struct RunFigures {
    double first_ms = 0;
    std::size_t first_exchanges = 0;
    Summary later_ms;
    double later_exchanges = 0;  // the median
};

RunFigures TimeRuns(chain::Chain& road, const RelayRun& run, int runs)
{
    Require(runs >= 2, "a relay operation needs two runs at least");
    RunFigures figures;
    std::vector<double> later_ms;
    std::vector<double> later_exchanges;
    for (int i = 0; i < runs; ++i) {
        StopIfInterrupted();
        road.TakeRequests();
        const auto start = Clock::now();
        const std::string failure = run();
        const double ms = ElapsedMs(start);
        Require(failure.empty(), failure);
        const std::size_t exchanges = road.TakeRequests().size();
        if (i == 0) {
            figures.first_ms = ms;
            figures.first_exchanges = exchanges;
            continue;
        }
        later_ms.push_back(ms);
        later_exchanges.push_back(static_cast<double>(exchanges));
    }
    figures.later_ms = Summarise(later_ms);
    figures.later_exchanges = Summarise(later_exchanges).median;
    return figures;
}

void PrintRuns(const std::string& what, const RunFigures& figures, double exchange_ms)
{
    std::printf("  %-44s %10.3f   (%zu exchanges, %.3f ms of them)\n", (what + ", first").c_str(),
                figures.first_ms, figures.first_exchanges, static_cast<double>(figures.first_exchanges) * exchange_ms);
    std::printf("  %-44s %10.3f   (median; %.0f exchanges, %.3f ms of them at the chain's median)\n",
                (what + ", the runs after it").c_str(), figures.later_ms.median, figures.later_exchanges,
                figures.later_exchanges * exchange_ms);
}

RelayRun ZekctlRun(const std::string& command)
{
    return [zekctl = (testsupport::BuildBin() / "zekctl").string(), command] {
        const auto result = testsupport::Run({zekctl, command});
        return result.status == 0 ? std::string() : "zekctl " + command + " failed: " + result.err;
    };
}

// Connect and read as the main program's relay thread makes them: the
// libraries with their connection test, the hardware type for the
// workspace, the parameter block.
std::string ConnectAndRead()
{
    const auto device = zek::ConnectDevice();
    if (!device)
        return "the device client did not connect";
    device->GetHardwareType();
    vlk::dt_parameter block;
    return device->ReadParameters(block) == zek::ReadBlockResult::Ok ? std::string()
                                                                     : "the device client's read failed";
}

// Relay operations as a user meets them, one after the other while the hub
// runs: `zekctl info` and `zekctl read` as programs (2b), and the main
// program's connect + read in this process (2c). Their exchanges take what
// the chain's median exchange takes.
struct OperationFigures {
    double info_ratio = 0;       // zekctl info end to end over its exchanges
    double read_exchanges = 0;   // zekctl read
    double connect_and_read_exchanges = 0;
};

OperationFigures MeasureRelayOperations(chain::Chain& road, double exchange_ms, int runs)
{
    OperationFigures result;
    std::printf("\n2b. zekctl end to end, %d commands of each one after another (ms)\n", runs);
    const RunFigures info = TimeRuns(road, ZekctlRun("info"), runs);
    PrintRuns("zekctl info", info, exchange_ms);
    result.info_ratio = info.later_ms.median / (info.later_exchanges * exchange_ms);
    std::printf("  zekctl info end to end / its exchanges: %.3f\n", result.info_ratio);
    const RunFigures read = TimeRuns(road, ZekctlRun("read"), runs);
    PrintRuns("zekctl read", read, exchange_ms);
    result.read_exchanges = read.later_exchanges;

    std::printf("\n2c. Connect + read as the main program makes them, %d times one after another (ms)\n", runs);
    const RunFigures connect_and_read = TimeRuns(road, ConnectAndRead, runs);
    PrintRuns("connect + read", connect_and_read, exchange_ms);
    result.connect_and_read_exchanges = connect_and_read.later_exchanges;
    return result;
}

// A chain whose line server has opened the relay's line, with a client
// from libCallwire32.so that reaches the relay.
struct ReadyChain {
    explicit ReadyChain(const chain::Relay& relay) : road(relay)
    {
        Require(road.ConnectLine(), "the serial line server did not open the relay's line");
        client = road.Load("libCallwire32.so");
        Require(client->ok(), "no client from libCallwire32.so");
        std::uint16_t version = 0;
        char label[64] = {};
        std::uint8_t type = 0;
        Require((*client)->ReadDeviceInfo(&version, label, &type) == 0, "the chain does not reach the relay");
    }

    chain::Chain road;
    std::unique_ptr<chain::LoadedClient> client;
};

// Section 1 on one line: the chain, the serial line server alone and the
// floor in turns; the phases of the serial line server's client.
Ratio CompareOnLine(ReadyChain& ready, const chain::Relay& relay, const std::string& title, int count)
{
    chain::RelaySim floor_relay(relay, ready.road.env().root(), "floor-relay");
    CDirectLine floor_line(floor_relay.line_path());
    // Its own address pair, so that the hub gets none of its answers.
    CSerialServerClient serial_client(ready.road.bus().address(), kSerialClientAddress);
    std::vector<Side> sides{{"chain", ChainExchange(*ready.client), {}},
                            {"serial line server only", SerialServerExchange(serial_client), {}},
                            {"floor (direct to the line)", FloorExchange(floor_line, Address(0)), {}}};
    const Ratio ratio = CompareExchangeTimes(title, std::move(sides), count);
    PrintPhases(serial_client.phases());
    return ratio;
}

// The chain's exchange on the relay's pseudo-terminal and through ser2net in
// front of it (RFC 2217, raw TCP): the line server has one line at a time,
// so the ports take turns in blocks, each block after a reconnection and one
// exchange not counted. The goal lines: each network port's median over the
// pseudo-terminal's. Nothing where ser2net is not installed.
constexpr int kNetworkBlock = 10;

std::vector<Goal> CompareNetworkPorts(const Options& options)
{
    std::printf("\n1c. The chain over ser2net on 127.0.0.1 in front of the pseudo-terminal, the same exchange,\n"
                "    the ports in turns in blocks of %d\n",
                kNetworkBlock);
    if (!testsupport::Ser2net::Program()) {
        std::printf("  skipped: ser2net is not installed\n");
        return {};
    }
    const chain::Relay pty{24, {}};
    ReadyChain ready(pty);
    const std::filesystem::path folder = ready.road.env().root() / "ser2net";
    std::filesystem::create_directory(folder);
    testsupport::Ser2net server(folder, ready.road.relay().line_path(), 19200);
    ready.road.AddExtraPorts({server.Rfc2217Url(), server.TcpUrl()});
    struct Port {
        std::string name;
        std::size_t extra_index;
        std::vector<double> ms;
    };
    std::vector<Port> ports{{"chain on the pseudo-terminal", 0, {}},
                            {"chain over " + server.Rfc2217Url(), 1, {}},
                            {"chain over " + server.TcpUrl(), 2, {}}};
    const Exchange exchange = ChainExchange(*ready.client);
    const int blocks = std::max(1, options.exchanges / kNetworkBlock);
    for (int b = 0; b < blocks; ++b) {
        for (Port& port : ports) {
            StopIfInterrupted();
            Require(ready.road.ConnectExtraPort(port.extra_index), "the line server cannot open " + port.name);
            Require(exchange(), "the first exchange failed: " + port.name);
            for (int i = 0; i < kNetworkBlock; ++i)
                port.ms.push_back(TimedMs({port.name, exchange, {}}));
        }
    }
    // Back on the pseudo-terminal, so that ser2net ends under no connection.
    Require(ready.road.ConnectExtraPort(0), "the line server cannot open the pseudo-terminal again");
    std::printf("%s\n", SummaryHeader("ms").c_str());
    std::vector<Summary> summaries;
    for (const Port& port : ports) {
        summaries.push_back(Summarise(port.ms));
        std::printf("%s\n", SummaryRow(port.name, summaries.back()).c_str());
    }
    std::vector<Goal> goals;
    for (std::size_t i = 1; i < ports.size(); ++i) {
        const double ratio = summaries[i].median / summaries[0].median;
        const char* kind = i == 1 ? "RFC 2217" : "raw TCP";
        std::printf("  %s / pseudo-terminal: median %.4f, p99 %.4f (%.3f ms more at the median)\n", kind, ratio,
                    summaries[i].p99 / summaries[0].p99, summaries[i].median - summaries[0].median);
        goals.push_back({std::string("ser2net ") + kind + " / pty, median", ratio, true, 1.02});
    }
    return goals;
}

void Run(const Options& options)
{
    const chain::Relay pty{24, {}};
    Ratio on_pty;
    double one_client_rate = 0;
    OperationFigures operations;
    std::vector<Goal> memory_goals;
    {
        ReadyChain ready(pty);
        on_pty = CompareOnLine(ready, pty,
                               "1. Exchange time on the pseudo-terminal, ReadTripValues (6-byte request, "
                               "14-byte answer), the sides in turns",
                               options.exchanges);
        chain::RelaySim floor_relay(pty, ready.road.env().root(), "throughput-floor-relay");
        CDirectLine floor_line(floor_relay.line_path());
        one_client_rate = MeasureThroughput(ready.road, *ready.client, floor_line, options);
        operations = MeasureRelayOperations(ready.road, on_pty.chain_median_ms, options.commands);
        MeasureBusCalls(ready.road);
        memory_goals = MeasureMemory(ready.road);
    }

    // A new chain: its relay and the floor's take a real line's byte time.
    const std::string baud = std::to_string(options.baud);
    const chain::Relay line{24, {"--baud", baud}};
    Ratio on_line;
    {
        ReadyChain ready(line);
        on_line = CompareOnLine(ready, line,
                                "1b. Exchange time on a " + baud + " Bd line (relay-sim --baud " + baud +
                                    "), the same exchange, the sides in turns",
                                options.exchanges);
    }
    std::printf("\n   chain / floor on both lines\n");
    std::printf("  %-34s median %.4f, p99 %.4f\n", "pseudo-terminal", on_pty.median, on_pty.p99);
    std::printf("  %-34s median %.4f, p99 %.4f\n", (baud + " Bd line").c_str(), on_line.median, on_line.p99);
    const std::vector<Goal> network_goals = CompareNetworkPorts(options);

    const double pause_ms = std::chrono::duration<double, std::milli>(uartgate::CSerialCore::kPreamblePause).count();
    std::vector<Goal> goals = {
        {"chain / floor, median, pseudo-terminal", on_pty.median, true, 1.004},
        {"chain / floor, p99, pseudo-terminal", on_pty.p99, true, 1.01},
        {"chain / floor, median, " + baud + " Bd line", on_line.median, true, 1.004},
        {"chain / floor, p99, " + baud + " Bd line", on_line.p99, true, 1.01},
        {"chain's exchange / the bare pause, median, pseudo-terminal", on_pty.chain_median_ms / pause_ms, true, 1.008},
        {"exchanges a second, 1 client", one_client_rate, false, 19.7},
        {"zekctl info end to end / its exchanges", operations.info_ratio, true, 1.3},
        {"zekctl read, exchanges", operations.read_exchanges, true, 4},
        {"main program connect + read, exchanges", operations.connect_and_read_exchanges, true, 4},
    };
    goals.insert(goals.end(), network_goals.begin(), network_goals.end());
    goals.insert(goals.end(), memory_goals.begin(), memory_goals.end());
    PrintGoals(goals);
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("vlk-bench-exchange", [&] { Run(ParseOptions(argc, argv)); });
}
