// The road of one request, for real: a device client library loaded by name,
// linkcore, the frame hub and the serial line server started by activation,
// relay-sim on a pseudo-terminal at the far end of the line.

#include <gtest/gtest.h>

#include <cstring>

#include "model/parameter_block.h"
#include "testsupport/chain_fixture.h"

namespace {

using Block = std::array<std::uint8_t, 16>;

// A block of the given hardware type with a right checksum.
Block MakeBlock(std::int32_t hardware_type, std::uint8_t seed)
{
    vlk::dt_parameter p;
    for (std::size_t i = 0; i < 15; ++i)
        p.block[i] = static_cast<std::uint8_t>(seed + 3 * i);
    p.hardware_type = hardware_type;
    p.block[15] = vlk::ParameterChecksum(p);
    return p.block;
}

void Write(chain::LoadedClient& client, const Block& b, std::uint32_t expected = 0)
{
    std::uint32_t w[4];
    std::memcpy(w, b.data(), sizeof w);
    EXPECT_EQ(client->WriteParameter(w[0], w[1], w[2], w[3]), expected);
}

const std::uint8_t kTrip[10] = {0xE8, 0x03, 0xD0, 0x07, 0x10, 0x00, 0x20, 0x00, 0x05, 0x77};

TEST(Road, Callwire32CarriesEveryOperationAndAMonitorSeesBothDirections)
{
    const Block relay_block = MakeBlock(6, 0x10);
    chain::Chain road({24,
                       {"--hardware", "6", "--label", "QOL1 Version:", "--version", "7", "--block",
                        testsupport::HexOf(relay_block), "--trip", testsupport::HexOf(kTrip)}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());

    std::uint16_t version = 0;
    char label[256] = {};
    std::uint8_t type = 0;
    ASSERT_EQ((*client)->ReadDeviceInfo(&version, label, &type), 0u);
    EXPECT_EQ(version, 7);
    EXPECT_STREQ(label, "QOL1 Version:");
    EXPECT_EQ(type, 6);

    // The hub lists the link's registration: mapped to the serial line
    // server, with the route the library opened.
    vlkbus::HubInfoClient info(road.connection());
    const auto clients = info.ListClients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].get<1>(), "Test Rpc Zek");
    EXPECT_EQ(clients[0].get<2>(), 6);
    ASSERT_EQ(clients[0].get<3>().size(), 1u);
    const auto& route = clients[0].get<3>()[0];
    EXPECT_EQ(route.get<0>(), 100);
    EXPECT_EQ(route.get<1>(), 101);
    EXPECT_EQ(route.get<2>(), "ZEK");
    EXPECT_EQ(route.get<3>(), "RPC_DSP");

    // The hub is running now; watch the client's two addresses.
    chain::Monitor monitor(road.connection(), 1, 100, 101);
    ASSERT_TRUE(monitor.started());

    Block read{};
    ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
    EXPECT_EQ(read, relay_block);

    const Block written = MakeBlock(6, 0x40);
    Write(*client, written);
    EXPECT_EQ(road.StoredBlock(), written);
    ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
    EXPECT_EQ(read, written);

    std::uint8_t trip[10] = {};
    ASSERT_EQ((*client)->ReadTripValues(trip), 0u);
    EXPECT_EQ(0, std::memcmp(trip, kTrip, 10));

    std::vector<FrameBlock> seen;
    testsupport::WaitUntil([&] {
        for (const auto& b : monitor.Drain())
            seen.push_back(b);
        return seen.size() >= 8;  // four requests and their answers
    });
    int requests = 0, answers = 0;
    for (const auto& b : seen)
        (b.address == 100 ? requests : answers) += 1;
    EXPECT_GE(requests, 4);
    EXPECT_GE(answers, 4);
}

TEST(Road, Callwire8CarriesTheElevenByteImage)
{
    const Block relay_block = MakeBlock(3, 0x01);
    chain::Chain road({21, {"--label", "ZEK1-1*E Version:", "--block", testsupport::HexOf(relay_block), "--trip",
                            testsupport::HexOf(kTrip)}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire8.so");
    ASSERT_TRUE(client->ok());

    std::uint16_t version = 0;
    char label[256] = {};
    std::uint8_t type = 0;
    ASSERT_EQ((*client)->ReadDeviceInfo(&version, label, &type), 0u);
    EXPECT_EQ(type, 3);

    Block read{};
    ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
    Block expected = relay_block;
    std::fill(expected.begin() + 10, expected.begin() + 15, 0);  // bytes 10..14 do not travel
    EXPECT_EQ(read, expected);

    const Block written = MakeBlock(3, 0x20);
    Write(*client, written);
    const Block stored = road.StoredBlock();
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 10, stored.begin()));
    EXPECT_EQ(stored[15], written[15]);

    std::uint8_t trip[10] = {};
    ASSERT_EQ((*client)->ReadTripValues(trip), 0u);
    EXPECT_EQ(0, std::memcmp(trip, kTrip, 9));
    EXPECT_EQ(trip[9], 0);
}

TEST(Road, SilentRelayEndsWithNoAnswerAndTheNextOperationWorksAgain)
{
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());
    std::uint8_t trip[10];
    ASSERT_EQ((*client)->ReadTripValues(trip), 0u);

    road.Control("silent on");
    std::memset(trip, 0xAB, sizeof trip);
    EXPECT_EQ((*client)->ReadTripValues(trip), 1u);
    EXPECT_EQ(trip[0], 0xAB);  // untouched on failure

    road.Control("silent off");
    EXPECT_EQ((*client)->ReadTripValues(trip), 0u);
}

TEST(Road, WrongProgramIsRefusedByEitherLibraryAsTheWrongServer)
{
    chain::Chain road({21, {}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());
    std::uint8_t trip[10];
    EXPECT_EQ((*client)->ReadTripValues(trip), 4u);
}

}  // namespace
