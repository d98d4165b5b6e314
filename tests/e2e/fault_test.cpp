// Faults along the whole chain, with real processes: a device client library
// loaded by name, linkcore, the frame hub and the serial line server started
// by activation, relay-sim at the far end. Every fault ends the operation
// with the client's code for it (the test's own time-out catches a hang),
// the servers stay up or end as they should, and the next exchange after
// recovery succeeds.

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/chain_fixture.h"

namespace {

using chain::Chain;
using chain::LoadedClient;

std::uint32_t ReadTrip(LoadedClient& client)
{
    std::uint8_t trip[10];
    return client->ReadTripValues(trip);
}

// True once every thread of the process has stopped (state T): kill
// returns before the signal has taken effect.
bool AllThreadsStopped(pid_t pid)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto end = line.rfind(')');
        if (end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'T')
            return false;
    }
    return !error;
}

bool SawRequest(chain::Monitor& monitor)
{
    for (const framequeue::FrameBlock& block : monitor.Drain()) {
        if (block.address == 100)
            return true;
    }
    return false;
}

// The chain with a client that has verified the relay's server once, so
// that each operation below is one exchange, and the two servers it started.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chain_ = std::make_unique<Chain>(chain::Relay{24, {}});
        ASSERT_TRUE(chain_->ConnectLine());
        client_ = chain_->Load("libCallwire32.so");
        ASSERT_TRUE(client_->ok());
        ASSERT_EQ(ReadTrip(*client_), 0u);
        hub_ = chain_->ServerPid(vlkbus::kHubName);
        line_server_ = chain_->ServerPid(vlkbus::kSerialName);
        ASSERT_TRUE(hub_ && line_server_);
    }

    void TearDown() override
    {
        client_.reset();
        chain_.reset();
    }

    void ExpectServersStillUp() const
    {
        EXPECT_EQ(chain_->ServerPid(vlkbus::kHubName), hub_) << "the frame hub ended or was replaced";
        EXPECT_EQ(chain_->ServerPid(vlkbus::kSerialName), line_server_)
            << "the serial line server ended or was replaced";
    }

    std::unique_ptr<Chain> chain_;
    std::unique_ptr<LoadedClient> client_;
    std::optional<pid_t> hub_;
    std::optional<pid_t> line_server_;
};

struct RelayFault {
    const char* what;
    std::vector<std::string> on;
    std::uint32_t code;
    std::vector<std::string> off;
};

TEST_F(FaultTest, EachRelayFaultGivesItsCodeAndTheNextExchangeAfterRecoverySucceeds)
{
    const RelayFault faults[] = {
        {"silent relay", {"silent on"}, 1, {"silent off"}},
        {"wrong checksums: the line server drops every answer", {"bad-checksum on"}, 1, {"bad-checksum off"}},
        {"noise between frames", {"noise on"}, 0, {"noise off"}},
        {"noise and wrong checksums", {"noise on", "bad-checksum on"}, 1, {"noise off", "bad-checksum off"}},
        {"relay status 5", {"status 5"}, 5, {"status 0"}},
        {"relay status 15", {"status 15"}, 15, {"status 0"}},
        {"answers late but within the time-out", {"late 300"}, 0, {"late 0"}},
    };
    for (const RelayFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        for (const auto& command : fault.on)
            chain_->Control(command);
        EXPECT_EQ(ReadTrip(*client_), fault.code);
        for (const auto& command : fault.off)
            chain_->Control(command);
        EXPECT_EQ(ReadTrip(*client_), 0u);
        ExpectServersStillUp();
    }
}

TEST_F(FaultTest, AnswersLaterThanAllAttemptsRunOutArePassedOverByTheNextCall)
{
    // Each attempt waits 1000 ms, three attempts: the first answer comes
    // after the call has given up.
    chain_->Control("late 4000");
    EXPECT_EQ(ReadTrip(*client_), 1u);

    // The next call gets that late answer, whose sequence number belongs
    // to the call before: it is passed over, and with the relay silent
    // meanwhile every attempt runs out.
    chain_->Control("silent on");
    EXPECT_EQ(ReadTrip(*client_), 1u);
    EXPECT_EQ(ReadTrip(*client_), 1u);
    chain_->Control("late 0");
    chain_->Control("silent off");
    EXPECT_EQ(ReadTrip(*client_), 0u);
    ExpectServersStillUp();
}

// A write that failed: the relay must not take it once its
// caller was told. Its blocks wait in a stopped process (or on the line to
// a stopped relay) past their deadline, and are dropped there when it goes
// on; the exchange after it goes the same way and finds the relay's set
// unchanged.
TEST_F(FaultTest, AWriteReportedAsFailedNeverReachesTheRelayAfterAStoppedProcessGoesOn)
{
    struct Stopped {
        const char* what;
        pid_t pid;
    };
    const Stopped stops[] = {{"the serial line server", *line_server_}, {"relay-sim", chain_->relay().pid()}};
    for (const Stopped& stop : stops) {
        SCOPED_TRACE(stop.what);
        const auto before = chain_->StoredBlock();
        auto changed = before;
        for (auto& byte : changed)
            byte ^= 0x5A;
        std::uint32_t words[4];
        std::memcpy(words, changed.data(), sizeof words);
        ASSERT_EQ(kill(stop.pid, SIGSTOP), 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return AllThreadsStopped(stop.pid); }));
        const std::uint32_t written = (*client_)->WriteParameter(words[0], words[1], words[2], words[3]);
        ASSERT_EQ(kill(stop.pid, SIGCONT), 0);
        EXPECT_EQ(written, 1u) << "the write did not time out";
        EXPECT_EQ(ReadTrip(*client_), 0u);
        EXPECT_EQ(chain_->StoredBlock(), before) << "the write reached the relay after its caller was told it failed";
    }
    ExpectServersStillUp();
}

// A stopped serial line server holds only what needs it: the hub's calls to
// it wait on that server's worker in the hub, so the hub answers its other
// callers meanwhile (each registration below makes the hub call the stopped
// server, and each of those calls waits up to 5 s there), and a client
// whose requests go there gives up within its own time.
TEST_F(FaultTest, AStoppedSerialLineServerHoldsNoOtherCallerOfTheHub)
{
    constexpr std::int16_t kLineServerIndex = 6;
    ASSERT_EQ(kill(*line_server_, SIGSTOP), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return AllThreadsStopped(*line_server_); }));
    // Calls that give up well before the hub's own call to the stopped
    // server would end.
    auto connection = sdbus::createSessionBusConnectionWithAddress(chain_->bus().address());
    connection->setMethodCallTimeout(std::chrono::milliseconds(2000));
    vlkbus::HubClient hub(*connection);
    vlkbus::HubConfigClient config(*connection);
    vlkbus::HubInfoClient info(*connection);
    // True when the hub answered true in time.
    const auto answered = [](const std::function<bool()>& call) {
        try {
            return call();
        } catch (const sdbus::Error& error) {
            ADD_FAILURE() << error.getMessage();
            return false;
        }
    };
    for (std::int32_t id = 50; id < 54; ++id) {
        const std::pair<const char*, std::function<bool()>> calls[] = {
            {"CDNewClient", [&] { return hub.CDNewClient(id, "caller " + std::to_string(id)); }},
            {"CDAddMapping", [&] { return hub.CDAddMapping(id, 200 + id, 300 + id, "ZEK", "RPC_DSP"); }},
            {"SetDefaultMapping", [&] { return config.SetDefaultMapping(kLineServerIndex); }},
            {"ListClients", [&] { return info.ListClients().size() >= 2; }},
            {"CDRemMapping", [&] { return hub.CDRemMapping(id, 200 + id, 300 + id); }},
            {"CDRemClient", [&] { return hub.CDRemClient(id); }},
        };
        for (const auto& [name, call] : calls)
            EXPECT_TRUE(answered(call)) << name << " of client " << id;
    }
    // Both libraries' connection tests, each attempt waiting its time-out:
    // about 18 s in all, as for a silent relay.
    const auto connect = testsupport::Run({(testsupport::BuildBin() / "zekctl").string(), "info"}, {}, {},
                                          std::chrono::seconds(40));
    EXPECT_EQ(connect.status, 3) << connect.err;
    EXPECT_NE(connect.err.find("no relay answered"), std::string::npos) << connect.err;

    ASSERT_EQ(kill(*line_server_, SIGCONT), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ReadTrip(*client_) == 0u; }));
    ExpectServersStillUp();
}

// A client that sends frames back to back, as fast as the hub takes them
// (an outside caller, without deadlines), slows only itself: the others
// still get their turns on the line, each call within its time-out.
TEST_F(FaultTest, AClientSendingBackToBackSlowsOnlyItself)
{
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread flooder([&] {
        auto connection = sdbus::createSessionBusConnectionWithAddress(chain_->bus().address());
        vlkbus::HubClient hub(*connection);
        constexpr std::int32_t kFlooder = 77;
        if (!hub.CDNewClient(kFlooder, "flooder") || !hub.CDAddMapping(kFlooder, 100, 101, "ZEK", "RPC_DSP"))
            return;
        framequeue::FrameBlock block;
        block.address = 100;
        block.length = 6;
        block.data[0] = 3;  // ReadTripValues, sequence 0, two zero bytes
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!stop && std::chrono::steady_clock::now() < bound) {
            hub.CDSendFrame(kFlooder, vlkbus::ToBusFrame(block));
            ++sent;
        }
        hub.CDRemClient(kFlooder);
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return sent > 200; }));
    for (int call = 0; call < 10; ++call)
        EXPECT_EQ(ReadTrip(*client_), 0u) << "call " << call;
    stop = true;
    flooder.join();
    ExpectServersStillUp();
}

TEST_F(FaultTest, SerialLineServerKilledDuringAnExchangeIsStartedAgainAndTheHubRegistersThere)
{
    chain::Monitor monitor(chain_->connection(), 1, 100, 101);
    ASSERT_TRUE(monitor.started());
    chain_->Control("silent on");
    auto call = std::async(std::launch::async, [&] { return ReadTrip(*client_); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return SawRequest(monitor); }));
    kill(*line_server_, SIGKILL);
    EXPECT_EQ(call.get(), 1u);

    // The hub's next call started a new serial line server by activation.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const auto now = chain_->ServerPid(vlkbus::kSerialName);
        return now && now != line_server_;
    }));
    EXPECT_EQ(chain_->ServerPid(vlkbus::kHubName), hub_);

    chain_->Control("silent off");
    ASSERT_TRUE(chain_->ConnectLine());
    EXPECT_EQ(ReadTrip(*client_), 0u) << "the hub is not registered at the new serial line server";
}

TEST_F(FaultTest, FrameHubKilledDuringAnExchangeIsStartedAgainByTheNextAttempt)
{
    {
        chain::Monitor monitor(chain_->connection(), 1, 100, 101);
        ASSERT_TRUE(monitor.started());
        chain_->Control("late 300");
        auto call = std::async(std::launch::async, [&] { return ReadTrip(*client_); });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return SawRequest(monitor); }));
        kill(*hub_, SIGKILL);
        // The answer went to the killed hub; the next attempt starts a new
        // hub, the link registers there again and the exchange goes through.
        EXPECT_EQ(call.get(), 0u);
    }
    const auto new_hub = chain_->ServerPid(vlkbus::kHubName);
    EXPECT_TRUE(new_hub && new_hub != hub_);
    EXPECT_EQ(chain_->ServerPid(vlkbus::kSerialName), line_server_);

    chain_->Control("late 0");
    EXPECT_EQ(ReadTrip(*client_), 0u);
}

// A late answer to the other library's identification is no answer to this
// one's. The relay answers later than a whole call lasts: Callwire8, asking
// after Callwire32 gave up, gets only Callwire32's late answers meanwhile
// and passes them over, instead of taking one for its own (a relay of
// program 24, the wrong program for it).
TEST(LateAnswers, AnAnswerToTheOtherLibrarysIdentificationIsNotTakenForThisOne)
{
    Chain chain(chain::Relay{24, {"--late", "3500"}});
    ASSERT_TRUE(chain.ConnectLine());
    auto first = chain.Load("libCallwire32.so");
    auto second = chain.Load("libCallwire8.so");
    ASSERT_TRUE(first->ok() && second->ok());
    rpc_info info{};
    EXPECT_EQ((*first)->GetRpcInfo(&info), 1u);
    info = {};
    EXPECT_EQ((*second)->GetRpcInfo(&info), 1u) << "it took an answer of program " << info.program;
}

TEST(LineHangUp, AnExchangeOnAHungUpLineEndsWithNoAnswerAndANewLineWorksAfterReconnecting)
{
    // The relay answers the identification, then hangs up the line before
    // the operation's own exchange.
    Chain chain({24, {"--hangup-after", "1"}});
    ASSERT_TRUE(chain.ConnectLine());
    auto client = chain.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());
    const auto line_server = chain.ServerPid(vlkbus::kSerialName);
    ASSERT_TRUE(line_server);

    EXPECT_EQ(ReadTrip(*client), 1u);
    EXPECT_EQ(chain.relay().WaitForEnd(std::chrono::seconds(20)), 0) << "relay-sim ends after hanging up";
    EXPECT_EQ(ReadTrip(*client), 1u) << "the line stays down";
    EXPECT_EQ(chain.ServerPid(vlkbus::kSerialName), line_server);
    EXPECT_TRUE(chain.ServerPid(vlkbus::kHubName));

    chain.RestartRelay({24, {}});
    ASSERT_TRUE(chain.ConnectLine());
    EXPECT_EQ(ReadTrip(*client), 0u);
    EXPECT_EQ(chain.ServerPid(vlkbus::kSerialName), line_server);
}

}  // namespace
