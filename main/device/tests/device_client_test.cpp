// CDeviceClient against the whole chain: the libraries loaded by name as the
// main program loads them, the frame hub and the serial line server started
// by activation, relay-sim on a pseudo-terminal.

#include "device/device_client.h"
#include "device/relay_fault.h"
#include "framehub/framehub_texts.h"
#include "linkcore/link_errors.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "rpc_basis/rpc_result.h"
#include "uartgate/line_state.h"
#include "uartgate/serial_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/chain_fixture.h"
#include "lang/zek_texts.h"
#include "rpc_zek/zek_variant.h"

namespace zek {
namespace {

using Block = std::array<std::uint8_t, 16>;

// Bytes 0..14 rise by 5 from the seed, so misplaced bytes show up: seed 0x10 gives 0x10, 0x15,
// 0x1A and so on up to 0x56. The checksum is computed last, once the bytes and the type are in
// place.
vlk::dt_parameter MakeBlock(std::int32_t hardware_type, std::uint8_t seed)
{
    vlk::dt_parameter p;
    for (std::size_t i = 0; i < 15; ++i)
        p.block[i] = static_cast<std::uint8_t>(seed + 5 * i);
    p.hardware_type = hardware_type;
    p.block[15] = vlk::ParameterChecksum(p);
    return p;
}

class Messages {
public:
    CDeviceClient::MessageSink Sink()
    {
        // The sink captures this, so a Messages object must outlive the device that holds its
        // sink.
        return [this](const std::string& text) { texts.push_back(text); };
    }
    std::vector<std::string> texts;
};

TEST(DeviceClientLoading, ALibraryThatCannotServeLeavesTheWrapperWithoutAClient)
{
    struct Case {
        const char* library;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"libCallwireMissing.so", {"Couldn't load dll"}},
        {"libLinkcore.so", {}},  // loads, but has no CreateRpcZekClient
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        Messages shown;
        CDeviceClient device(c.library, shown.Sink());
        EXPECT_EQ(shown.texts, c.messages);
        EXPECT_FALSE(device.HasClient());
        // Only the library that fails to load leaves an error text; the one without the factory
        // function leaves neither text nor message.
        EXPECT_EQ(device.load_error().empty(), c.messages.empty());
        EXPECT_FALSE(device.TestConnection());
        vlk::dt_parameter block = MakeBlock(3, 1);
        const vlk::dt_parameter before = block;
        EXPECT_EQ(device.ReadBlock(block), ReadBlockResult::NoClient);
        EXPECT_EQ(device.ReadParameters(block), ReadBlockResult::NoClient);
        // Compared after both reads, so neither may touch the caller's block when there is no
        // client.
        EXPECT_EQ(block, before);
        EXPECT_FALSE(device.WriteParameters(block));
        EXPECT_EQ(device.GetHardwareType(), 0);
    }
}

// A code that tells its fault by itself, without a look at the servers:
// the kind of the result codes' table decides.
TEST(RelayFaultOfACode, TheLinkCodesMeanTheHubAndTheOthersAnAnswer)
{
    const std::pair<std::uint32_t, RelayFault> cases[] = {
        {rpc::kRpcOk, RelayFault::None},
        {rpc::kRpcLinkNotActive, RelayFault::HubGone},
        {linkcore::kLinkNoBus, RelayFault::HubGone},
        {linkcore::kLinkHubUnreachable, RelayFault::HubGone},
        {linkcore::kLinkRegistrationRefused, RelayFault::HubGone},
        {linkcore::kLinkNotOpen, RelayFault::HubGone},
        {linkcore::kLinkNoRequest, RelayFault::RelayAnswered},
        {rpc::kRpcMalformedAnswer, RelayFault::RelayAnswered},
        {rpc::kRpcWrongServer, RelayFault::RelayAnswered},
        {5, RelayFault::RelayAnswered},  // a server's status
    };
    for (const auto& [code, fault] : cases)
        EXPECT_EQ(DiagnoseFault(code), fault) << code;
}

// A frame the hub refused: the hub runs, so the fault is the first link
// behind it that is missing. The servers' single-instance locks are held by
// the test itself in a folder of its own.
TEST(RelayFaultOfACode, AFrameTheHubRefusedNamesTheLinkBehindTheHub)
{
    const testsupport::TestEnvironment env;
    EXPECT_EQ(DiagnoseFault(linkcore::kLinkFrameRefused), RelayFault::HubGone);
    std::unique_ptr<vlk::SingleInstanceLock> hub;
    ASSERT_EQ(vlk::SingleInstanceLock::Acquire(framehub::HubInstanceName(), hub),
              vlk::SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(DiagnoseFault(linkcore::kLinkFrameRefused), RelayFault::LineServerGone);
    std::unique_ptr<vlk::SingleInstanceLock> line_server;
    ASSERT_EQ(vlk::SingleInstanceLock::Acquire(uartgate::InstanceName(), line_server),
              vlk::SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(DiagnoseFault(linkcore::kLinkFrameRefused), RelayFault::LineNotConnected);
}

// Which library each connection test used and whether it passed.
struct ConnectionTest {
    std::string library;
    bool passed;
    std::uint32_t result;
    // Lets EXPECT_EQ compare whole vectors of tests; the operator below makes a mismatch readable.
    friend bool operator==(const ConnectionTest&, const ConnectionTest&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ConnectionTest& t)
    {
        return out << t.library << (t.passed ? " passed" : " failed") << " (" << t.result << ")";
    }
};

TEST(DeviceClientConnect, TriesCallwire8FirstAndKeepsTheLibraryThatPassesOnce)
{
    struct Case {
        int program;
        std::vector<ConnectionTest> tests;
    };
    const Case cases[] = {
        {21, {{kCallwire8Library, true, 0}}},
        {24, {{kCallwire8Library, false, 4}, {kCallwire32Library, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        chain::Chain road({c.program, {}});
        ASSERT_TRUE(road.ConnectLine());
        std::vector<ConnectionTest> tests;
        int announced = 0;
        CConnectObserver observer;
        observer.testing = [&](const CDeviceClient&) { ++announced; };
        observer.tested = [&](const CDeviceClient& d, bool passed) {
            tests.push_back({d.library_file(), passed, d.last_result()});
        };
        Messages shown;
        const auto device = ConnectDevice(shown.Sink(), observer);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->library_file(), c.tests.back().library);
        EXPECT_EQ(tests, c.tests);
        EXPECT_EQ(announced, static_cast<int>(c.tests.size()));
        EXPECT_TRUE(shown.texts.empty());
    }
}

TEST(DeviceClientConnect, TriesTheLibraryThatPassedOnTheLineFirst)
{
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    const auto connect = [] {
        std::vector<ConnectionTest> tests;
        CConnectObserver observer;
        observer.tested = [&](const CDeviceClient& d, bool passed) {
            tests.push_back({d.library_file(), passed, d.last_result()});
        };
        EXPECT_NE(ConnectDevice({}, observer), nullptr);
        return tests;
    };
    // The requests on the line: a library refused at its identification
    // asks nothing more; the one that passes is tested once.
    using Procedures = std::vector<std::uint16_t>;
    const Procedures refused_then_passed{zek::kProcIdentify, zek::kProcIdentify, zek::kProcReadTripValues};
    const Procedures passed{zek::kProcIdentify, zek::kProcReadTripValues};
    struct Step {
        int program;  // of the relay on the line
        std::vector<ConnectionTest> tests;
        Procedures requests;
    };
    const Step steps[] = {
        {24, {{kCallwire8Library, false, 4}, {kCallwire32Library, true, 0}}, refused_then_passed},
        {24, {{kCallwire32Library, true, 0}}, passed},
        // Another relay on the same line: the remembered library fails once
        // and the other one is remembered in its place.
        {21, {{kCallwire32Library, false, 4}, {kCallwire8Library, true, 0}}, refused_then_passed},
        {21, {{kCallwire8Library, true, 0}}, passed},
    };
    int program = 24;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.program);
        if (step.program != program) {
            road.RestartRelay({step.program, {}});
            ASSERT_TRUE(road.ConnectLine());
            program = step.program;
        }
        road.TakeRequests();
        EXPECT_EQ(connect(), step.tests);
        EXPECT_EQ(road.TakeRequests(), step.requests);
    }
}

// The line is the port that the running line server holds open, also
// before the server stored its index; a line whose index is not known gets
// nothing remembered, under no made-up name.
TEST(DeviceClientConnect, RemembersTheLibraryForThePortTheLineServerHoldsOpen)
{
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    for (const vlk::RegHive hive : {vlk::RegHive::CurrentUser, vlk::RegHive::LocalMachine}) {
        vlk::RegistryKey key;
        if (vlk::RegistryKey::Open(hive, "Software\\VLK\\ZEK_Serial\\Settings", false, key) == vlk::RegStatus::Ok)
            key.DeleteValue("PORT");
    }
    const auto server = uartgate::RunningServer();
    ASSERT_TRUE(server);
    const auto held = uartgate::HeldPortIndex(*server);
    ASSERT_TRUE(held);
    ASSERT_NE(ConnectDevice(), nullptr);
    vlk::RegistryKey key;
    std::vector<std::string> names;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", false, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.EnumValueNames(names), vlk::RegStatus::Ok);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ClientLibrary_" + std::to_string(*held)), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ClientLibrary_-1"), 0);
}

class DeviceClientChain : public ::testing::Test {
protected:
    // A fatal assertion in here leaves only this function, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void Start(const Block& relay_block)
    {
        road_ = std::make_unique<chain::Chain>(
            chain::Relay{24, {"--hardware", "6", "--block", testsupport::HexOf(relay_block)}});
        ASSERT_TRUE(road_->ConnectLine());
        device_ = ConnectDevice(shown_.Sink());
        ASSERT_NE(device_, nullptr);
    }

    // Members are destroyed in reverse order: the device goes first, while the messages its sink
    // writes to and the chain it talks to still exist.
    std::unique_ptr<chain::Chain> road_;
    Messages shown_;
    std::unique_ptr<CDeviceClient> device_;
};

TEST_F(DeviceClientChain, ReadsTheBlockWithTheRelaysHardwareTypeAndWritesAFreshChecksum)
{
    const vlk::dt_parameter relay = MakeBlock(6, 0x10);
    ASSERT_NO_FATAL_FAILURE(Start(relay.block));

    vlk::dt_parameter read;
    // A value set beforehand shows that ReadBlock assigns the range type itself.
    read.range_type = 2;
    ASSERT_EQ(device_->ReadBlock(read), ReadBlockResult::Ok);
    EXPECT_EQ(read.block, relay.block);
    EXPECT_EQ(read.hardware_type, 6);
    EXPECT_EQ(read.range_type, vlk::range::kRelative);

    // A stale checksum in the caller's block is replaced before sending.
    vlk::dt_parameter edited = MakeBlock(6, 0x30);
    const std::uint8_t fresh = edited.block[15];
    // XOR with a nonzero value always changes the byte, so the checksum is certainly stale.
    edited.block[15] ^= 0x5A;
    ASSERT_TRUE(device_->WriteParameters(edited));
    // WriteParameters worked on its own copy, so edited still holds the stale byte; the right one
    // is put back before comparing with what the relay stored.
    edited.block[15] = fresh;
    EXPECT_EQ(road_->StoredBlock(), edited.block);
    EXPECT_TRUE(shown_.texts.empty());
}

TEST_F(DeviceClientChain, AWrongChecksumGivesTheRelaysOwnDefaultsAndWritesNothing)
{
    vlk::dt_parameter relay = MakeBlock(6, 0x20);
    // Inverting all the bits guarantees a checksum that does not match.
    relay.block[15] ^= 0xFF;
    ASSERT_NO_FATAL_FAILURE(Start(relay.block));

    vlk::dt_parameter block;
    block.range_type = 3;
    const vlk::dt_parameter untouched = block;
    EXPECT_EQ(device_->ReadBlock(block), ReadBlockResult::ChecksumWrong);
    // Covers the range type and hardware type as well as the bytes: ReadBlock hands nothing over
    // when the checksum is wrong.
    EXPECT_EQ(block, untouched);

    EXPECT_EQ(device_->ReadParameters(block), ReadBlockResult::ChecksumWrong);
    // Exactly one message after two failed reads: ReadBlock stays silent and only ReadParameters
    // informs the user.
    EXPECT_EQ(shown_.texts, std::vector<std::string>{vlk::ZekResources().String(1454)});
    // The default block of the relay's type sets bytes 0..10 and the checksum;
    // bytes 11..14 stay as the relay sent them.
    vlk::dt_parameter defaults = relay;
    // Built from the relay's own bytes, the way ReadParameters does it, so that the bytes without
    // a default match too.
    vlk::SetDefaultParameters(defaults, 6);
    defaults.range_type = vlk::range::kRelative;
    EXPECT_EQ(block, defaults);
    EXPECT_EQ(road_->StoredBlock(), Block{});  // nothing reached the relay
}

}  // namespace
}  // namespace zek
