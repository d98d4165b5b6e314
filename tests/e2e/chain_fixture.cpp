/*
 * Builds and tears down a whole request path for end-to-end tests on a bus of its own: two
 * registered servers, a relay simulator on a pseudo-terminal and client libraries loaded at run
 * time. Chain writes the registry settings and starts the simulator before it opens its bus
 * connection; a test then calls ConnectLine before it expects answers through a LoadedClient.
 * Control steers the simulator, StoredBlock reads what it saved, and Monitor collects frames from
 * the hub. The symlink line_link_ holds this together: the settings name it, and each simulator
 * start points it at the current terminal.
 */
#include "chain_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/parameter_file.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"

namespace chain {

namespace fs = std::filesystem;
using testsupport::BuildBin;

namespace {

// ASSERT needs a function returning void, which a constructor is not, so this work sits in a
// helper. A failure leaves just the helper; the Chain constructor carries on.
void Register(const char* program)
{
    const auto result = testsupport::Run({(BuildBin() / program).string(), "/REGSERVER"});
    ASSERT_EQ(result.status, 0) << program << ": " << result.err;
}

void SetDefaultMappingToSerialServer()
{
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "SOFTWARE\\VLK\\VLK_FRAMEHUB", true, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteDword("Default_Mapping", 6), vlk::RegStatus::Ok);
}

std::string ReadFirstLine(const fs::path& file)
{
    // A missing or still empty file gives an empty string, which StartRelay takes as "not ready
    // yet".
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

LoadedClient::LoadedClient(const std::string& library_file)
{
    std::string error;
    library_ = vlk::DynamicLibrary::Open((BuildBin() / library_file).string(), &error);
    if (!library_) {
        // The failure is recorded without throwing and client_ stays empty, so tests check ok()
        // before they use the client.
        ADD_FAILURE() << error;
        return;
    }
    const auto factory = library_->Function<CreateRpcZekClientFn>(kCreateRpcZekClientSymbol, &error);
    if (!factory) {
        ADD_FAILURE() << error;
        return;
    }
    // 100 is the address of the requests and 101 that of the answers; monitors in the tests watch
    // this same pair.
    client_.reset(factory("Test Rpc Zek", "ZEK", 100, 101));
}

LoadedClient::~LoadedClient()
{
    // The client's code lives in the loaded library, so the client has to be destroyed while
    // library_ is still open.
    client_.reset();
}

Chain::Chain(const Relay& relay) : bus_(env_.service_dir())
{
    Register("framehub");
    Register("uartgate");
    SetDefaultMappingToSerialServer();

    control_ = env_.root() / "relay-control";
    store_ = env_.root() / "relay-store.zek";
    line_link_ = env_.root() / "relay-tty";
    StartRelay(relay);

    vlk::RegistryKey key;
    EXPECT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, true, key),
              vlk::RegStatus::Ok);
    // The setting holds the link's path and not the terminal's, so RestartRelay can change
    // terminals without touching the registry.
    EXPECT_EQ(key.WriteString(uartgate::kExtraPortsValue, line_link_.string()), vlk::RegStatus::Ok);
    connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
}

Chain::~Chain()
{
    connection_.reset();
    // The hub goes before the serial line server: a hub still running could start that server
    // again by activation with its next call.
    StopServer(vlkbus::kHubName);
    StopServer(vlkbus::kSerialName);
    StopRelay();
}

void Chain::StartRelay(const Relay& relay)
{
    // A fresh number per start (relay-line-1, then relay-line-2) keeps the wait below from
    // accepting the path an earlier simulator left behind. The control and store paths stay the
    // same across restarts.
    const std::string run = std::to_string(++relay_starts_);
    const fs::path path_file = env_.root() / ("relay-line-" + run);
    std::vector<std::string> argv = {(BuildBin() / "relay-sim").string(), "--program",
                                     std::to_string(relay.program), "--path-file", path_file.string(),
                                     "--control", control_.string(), "--store", store_.string()};
    argv.insert(argv.end(), relay.extra_args.begin(), relay.extra_args.end());
    relay_ = std::make_unique<testsupport::ChildProcess>(argv, std::vector<std::string>{},
                                                         env_.root() / ("relay-sim-" + run + ".out"),
                                                         env_.root() / ("relay-sim-" + run + ".err"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !ReadFirstLine(path_file).empty(); }))
        << "relay-sim did not start";

    // Replaced in one step: the link always names a pseudo-terminal.
    const fs::path new_link = line_link_.string() + ".new";
    std::error_code error;
    // A leftover link would make create_symlink fail. Finding none is no error.
    fs::remove(new_link, error);
    fs::create_symlink(ReadFirstLine(path_file), new_link, error);
    EXPECT_FALSE(error) << error.message();
    fs::rename(new_link, line_link_, error);
    EXPECT_FALSE(error) << error.message();
}

void Chain::StopRelay()
{
    if (!relay_)
        return;
    relay_->Signal(SIGTERM);
    relay_->Wait(std::chrono::seconds(10));
    relay_.reset();
}

std::optional<int> Chain::WaitForRelayEnd()
{
    return relay_ ? relay_->Wait(std::chrono::seconds(20)) : std::nullopt;
}

void Chain::RestartRelay(const Relay& relay)
{
    StopRelay();
    StartRelay(relay);
}

void Chain::StopServer(const char* name)
{
    const auto pid = bus_.NameOwnerPid(name);
    if (!pid)
        return;
    kill(*pid, SIGTERM);
    // Waits until the name is free, so that what follows does not meet the old process. A time-out
    // here is not reported.
    testsupport::WaitUntil([&] { return !bus_.NameHasOwner(name); });
}

bool Chain::ConnectLine()
{
    // The index is the count of the machine's own ports: with two of them at 0 and 1, the relay's
    // link is 2.
    vlkbus::SerialClient serial(*connection_);
    // The server lists the machine's serial devices first, then the extra ports.
    const auto index = static_cast<std::int16_t>(uartgate::FindSerialPorts().size());
    return serial.ZEKConnect(19200, index);
}

void Chain::Control(const std::string& command)
{
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of hanging the
    // test.
    const int fd = open(control_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << control_;
    const std::string line = command + "\n";
    EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(fd);
}

std::unique_ptr<LoadedClient> Chain::Load(const std::string& library_file) const
{
    return std::make_unique<LoadedClient>(library_file);
}

std::array<std::uint8_t, 16> Chain::StoredBlock() const
{
    vlk::dt_parameter block;
    vlk::ReadParameterFile(store_.string(), block);
    return block.block;
}

Monitor::Monitor(sdbus::IConnection& connection, std::int32_t id, std::int32_t address1, std::int32_t address2)
    : hub_(connection), id_(id), event_name_("chain-monitor-" + std::to_string(getpid()) + "-" + std::to_string(id))
{
    // The process id and monitor id in the name keep parallel test runs apart. The calls below
    // stop at the first that fails, leaving started_ false.
    const auto event = vlk::NamedEvent::CreateOrOpen(event_name_);
    started_ = event && hub_.MonitorNewClient(id_, "test monitor") &&
               hub_.MonitorSetEventName(id_, event_name_) && hub_.MonitorStartMonitoring(id_, address1, address2);
}

Monitor::~Monitor()
{
    try {
        // An exception leaving a destructor would end the test program, hence the catch.
        hub_.MonitorStop(id_);
        hub_.MonitorRemClient(id_);
    } catch (const sdbus::Error&) {
        // The hub may be gone already.
    }
    vlk::NamedEvent::Unlink(event_name_);
}

std::vector<FrameBlock> Monitor::Drain()
{
    std::vector<FrameBlock> blocks;
    for (;;) {
        // Takes what is queued at this moment and stops at the first empty reply or unconvertible
        // frame, so callers poll until they have enough.
        const auto [got, frame] = hub_.MonitorReceiveFrame(id_);
        FrameBlock block;
        if (!got || !vlkbus::FromBusFrame(frame, block))
            return blocks;
        blocks.push_back(block);
    }
}

}  // namespace chain
