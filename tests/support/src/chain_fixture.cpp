/*
 * Builds and drives a whole test chain in an isolated environment: a simulated relay on a
 * pseudo-terminal, the frame hub and the serial server on a private bus, and client libraries
 * loaded at run time. Chain registers both server programs, writes their settings, starts the
 * relay simulator and opens the bus connection that its serial calls use. A stable link stands for
 * the relay's line, so the simulator can be replaced while the settings keep naming the same path.
 * Setup steps that fail throw std::runtime_error through one helper, while Monitor reports a
 * failed start in a flag.
 */
#include "testsupport/chain_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "model/parameter_file.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"

namespace chain {

namespace fs = std::filesystem;
using testsupport::BuildBin;

namespace {

void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// Runs the program to its end, so its registration is complete on return. The child inherits the
// environment, so Chain's isolated folders must be set up before this is called.
void Register(const char* program)
{
    const auto result = testsupport::Run({(BuildBin() / program).string(), "/REGSERVER"});
    Require(result.status == 0, std::string(program) + " /REGSERVER: " + result.err);
}

vlk::RegistryKey OpenUserKey(std::string_view path)
{
    vlk::RegistryKey key;
    Require(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, path, true, key) == vlk::RegStatus::Ok,
            "cannot open the user key " + std::string(path));
    return key;
}

// A missing file and an empty first line both give "", which lets a caller poll for a file that
// another process has yet to write.
std::string ReadFirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

// Every file name derives from name, so simulators sharing a folder need different names. The
// constructor returns only after the line's path has been published, so line_path_ is filled from
// then on.
RelaySim::RelaySim(const Relay& relay, const fs::path& folder, const std::string& name)
    : control_(folder / (name + "-control")), store_(folder / (name + "-store.zek")),
      requests_(folder / (name + "-requests"))
{
    const fs::path path_file = folder / (name + "-line");
    std::vector<std::string> argv = {(BuildBin() / "relay-sim").string(), "--program",
                                     std::to_string(relay.program), "--path-file", path_file.string(),
                                     "--control", control_.string(), "--store", store_.string(),
                                     "--requests", requests_.string()};
    argv.insert(argv.end(), relay.extra_args.begin(), relay.extra_args.end());
    process_ = std::make_unique<testsupport::ChildProcess>(argv, std::vector<std::string>{},
                                                           folder / (name + ".out"), folder / (name + ".err"));
    Require(testsupport::WaitUntil([&] { return !ReadFirstLine(path_file).empty(); }),
            "relay-sim did not start: " + ReadFirstLine(folder / (name + ".err")));
    line_path_ = ReadFirstLine(path_file);
}

// SIGTERM gives the simulator up to ten seconds to end by itself; if it is still running then,
// ChildProcess kills and reaps it.
RelaySim::~RelaySim()
{
    process_->Signal(SIGTERM);
    process_->Wait(std::chrono::seconds(10));
}

void RelaySim::Control(const std::string& command) const
{
    // O_NONBLOCK keeps the test from hanging here: opening a FIFO for writing fails at once when
    // nobody reads it, instead of waiting for a reader.
    const int fd = open(control_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    Require(fd >= 0, control_.string() + ": " + std::strerror(errno));
    const std::string line = command + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    Require(written, "cannot write to " + control_.string());
}

std::array<std::uint8_t, 16> RelaySim::StoredBlock() const
{
    vlk::dt_parameter block;
    vlk::ReadParameterFile(store_.string(), block);
    return block.block;
}

// Returns only the procedures logged since the last call. The log is read from its start each time
// and lines already handed out are skipped: with 3 taken and 5 lines now, n = 3 and 4 are returned
// and the count becomes 5. A malformed line throws before the count changes.
std::vector<std::uint16_t> RelaySim::TakeRequests()
{
    std::ifstream in(requests_);
    std::vector<std::uint16_t> procedures;
    std::string line;
    for (std::size_t n = 0; std::getline(in, line); ++n) {
        int procedure = 0;
        Require(std::sscanf(line.c_str(), "procedure %d", &procedure) == 1, "relay-sim logged: " + line);
        if (n >= requests_taken_)
            procedures.push_back(static_cast<std::uint16_t>(procedure));
    }
    requests_taken_ += procedures.size();
    return procedures;
}

LoadedClient::LoadedClient(const std::string& library_file, std::uint16_t request_address,
                           std::uint16_t answer_address)
{
    std::string error;
    library_ = vlk::DynamicLibrary::Open((BuildBin() / library_file).string(), &error);
    Require(library_ != nullptr, error);
    const auto factory = library_->Function<CreateRpcZekClientFn>(kCreateRpcZekClientSymbol, &error);
    Require(factory != nullptr, error);
    client_.reset(factory("Test Rpc Zek", "ZEK", request_address, answer_address));
}

LoadedClient::~LoadedClient()
{
    // The client's code lives in the library: destroy it before unloading.
    client_.reset();
}

// The order matters: env_ supplies the bus's service folder and the registry folders that the
// /REGSERVER runs inherit. The relay must have started before its link is listed as a port, since
// StartRelay creates that link.
Chain::Chain(const Relay& relay) : bus_(env_.service_dir())
{
    Register("framehub");
    Register("uartgate");
    Require(OpenUserKey("SOFTWARE\\VLK\\VLK_FRAMEHUB").WriteDword("Default_Mapping", 6) == vlk::RegStatus::Ok,
            "cannot set the hub's default mapping");
    line_link_ = env_.root() / "relay-tty";
    StartRelay(relay);
    Require(OpenUserKey(uartgate::kSettingsKey).WriteString(uartgate::kExtraPortsValue, line_link_.string()) ==
                vlk::RegStatus::Ok,
            "cannot list the relay's line as an extra port");
    connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
}

// The test's own connection goes first, then the servers, and the relay last, so its line is still
// there while the servers end. StopServer needs the bus, which is a member and outlives this body.
Chain::~Chain()
{
    connection_.reset();
    StopServer(vlkbus::kHubName);
    StopServer(vlkbus::kSerialName);
    relay_.reset();
}

void Chain::StartRelay(const Relay& relay)
{
    relay_.reset();
    // The names run "relay", "relay-2", "relay-3". A fresh name means a fresh path file, so the
    // wait in RelaySim cannot be satisfied by the line of the previous simulator.
    const std::string name = relay_starts_++ == 0 ? "relay" : "relay-" + std::to_string(relay_starts_);
    relay_ = std::make_unique<RelaySim>(relay, env_.root(), name);
    // Replaced in one step: the link always names a pseudo-terminal.
    const fs::path new_link = line_link_.string() + ".new";
    std::error_code error;
    // Only clears a leftover; create_symlink then overwrites this error code, and a leftover that
    // stayed would make that call fail.
    fs::remove(new_link, error);
    fs::create_symlink(relay_->line_path(), new_link, error);
    if (!error)
        fs::rename(new_link, line_link_, error);
    Require(!error, "cannot link " + line_link_.string() + " to the relay's line: " + error.message());
}

void Chain::RestartRelay(const Relay& relay)
{
    StartRelay(relay);
}

// The process id comes from the bus, so only the server on this private bus is signalled. No owner
// means there is nothing to stop. Waiting for the name to be released keeps the caller from
// tearing down what the server still uses.
void Chain::StopServer(const char* name)
{
    const auto pid = bus_.NameOwnerPid(name);
    if (!pid)
        return;
    kill(*pid, SIGTERM);
    testsupport::WaitUntil([&] { return !bus_.NameHasOwner(name); });
}

bool Chain::ConnectLine()
{
    return ConnectExtraPort(0);
}

// Replaces the whole list, so ports from an earlier call are dropped. The relay's line stays first
// and keeps index 0 for ConnectLine; with {"a", "b"} the value is the link, then ;a;b, and a is
// extra port 1.
void Chain::AddExtraPorts(const std::vector<std::string>& ports)
{
    std::string joined = line_link_.string();
    for (const std::string& port : ports)
        joined += ";" + port;
    Require(OpenUserKey(uartgate::kSettingsKey).WriteString(uartgate::kExtraPortsValue, joined) == vlk::RegStatus::Ok,
            "cannot list the extra ports");
}

bool Chain::ConnectExtraPort(std::size_t n)
{
    vlkbus::SerialClient serial(*connection_);
    // The server lists the machine's serial devices first, then the extra ports.
    const auto index = static_cast<std::int16_t>(uartgate::FindSerialPorts().size() + n);
    return serial.ZEKConnect(19200, index);
}

std::unique_ptr<LoadedClient> Chain::Load(const std::string& library_file, std::uint16_t request_address,
                                          std::uint16_t answer_address) const
{
    return std::make_unique<LoadedClient>(library_file, request_address, answer_address);
}

Monitor::Monitor(sdbus::IConnection& connection, std::int32_t id, std::int32_t address1, std::int32_t address2)
    : hub_(connection), id_(id), event_name_("chain-monitor-" + std::to_string(getpid()) + "-" + std::to_string(id))
{
    // The event is created before the hub is told its name. The chain below stops at the first
    // step that fails and leaves started_ false. The process id in the name keeps test programs
    // running side by side apart.
    const auto event = vlk::NamedEvent::CreateOrOpen(event_name_);
    started_ = event && hub_.MonitorNewClient(id_, "test monitor") &&
               hub_.MonitorSetEventName(id_, event_name_) && hub_.MonitorStartMonitoring(id_, address1, address2);
}

Monitor::~Monitor()
{
    // An exception leaving a destructor would end the program, so bus errors stop here and the
    // event name is still unlinked.
    try {
        hub_.MonitorStop(id_);
        hub_.MonitorRemClient(id_);
    } catch (const sdbus::Error&) {
        // The hub may be gone already.
    }
    vlk::NamedEvent::Unlink(event_name_);
}

// Takes frames until the hub has none left. A frame that cannot be converted also ends the loop,
// and the blocks gathered so far are returned.
std::vector<framequeue::FrameBlock> Monitor::Drain()
{
    std::vector<framequeue::FrameBlock> blocks;
    for (;;) {
        const auto [got, frame] = hub_.MonitorReceiveFrame(id_);
        framequeue::FrameBlock block;
        if (!got || !vlkbus::FromBusFrame(frame, block))
            return blocks;
        blocks.push_back(block);
    }
}

}  // namespace chain
