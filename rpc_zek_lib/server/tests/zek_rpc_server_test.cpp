// The relay's RPC server module, driven by the real device client over a
// scripted link that hands every request to the server.

#include "zek_rpc_server/zek_rpc_server.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rpc_zek/zek_link_client.h"
#include "scripted_link.h"

namespace {

using rpctest::Bytes;
using rpctest::Frame;
using rpctest::LinkReply;
using rpctest::ScriptedLink;
using zek::CZekRpcServer;
using zek::StatusFaultScope;
using zek::ZekVariant;

// Replaces the client's default timing, so that a call left without an answer fails quickly.
constexpr rpc::RpcTiming kShort{20, 3};

// Runs a real client against the server in one process, once per variant. The client's link passes
// each request to server.Answer and hands back the result, so a silent server shows up as a reply
// without an answer.
class ZekRpcServerTest : public ::testing::TestWithParam<const ZekVariant*> {
protected:
    ZekRpcServerTest()
        : server(*GetParam()),
          client(*GetParam(), "Test Rpc Zek", "ZEK", 100, 101,
                 [this] {
                     // The client takes ownership of this link and deletes it. The inner callback
                     // captures the fixture and uses server at each request.
                     return new ScriptedLink([this](const Bytes& request) {
                         LinkReply reply;
                         reply.answer = server.Answer(request);
                         return reply;
                     });
                 },
                 kShort)
    {
    }

    const ZekVariant& variant() const { return *GetParam(); }
    // Tells the variants apart by image size: 11 bytes for Callwire8, 16 for Callwire32.
    bool callwire8() const { return variant().parameter_image_size == 11; }

    // Must stay declared before client: members are destroyed in reverse order, so the link that
    // calls into the server goes first.
    CZekRpcServer server;
    zek::ZekLinkClient client;
};

// No SetProgram call here, so the numbers come from the variant table: program 21 or 24, version
// 1.
TEST_P(ZekRpcServerTest, IdentifiesAsTheVariantsProgram)
{
    rpc_info info{};
    ASSERT_EQ(client.GetRpcInfo(&info), rpc::kRpcOk);
    EXPECT_EQ(info.program, variant().program_number);
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(client.CheckServer(), rpc::kRpcOk);
}

TEST_P(ZekRpcServerTest, ParameterBlockRoundTrip)
{
    CZekRpcServer::DeviceBlock held;
    // Gives every byte its own value, 0xA0 to 0xAF, so a byte that lands in the wrong place is
    // noticed.
    for (std::size_t i = 0; i < held.size(); ++i)
        held[i] = static_cast<std::uint8_t>(0xA0 + i);
    server.SetParameterBlock(held);

    std::uint8_t read[16];
    ASSERT_EQ(client.ReadParameter(read), rpc::kRpcOk);
    for (std::size_t i = 0; i < 16; ++i) {
        // Callwire8 carries 0..9 and 15, so read[9] is 0xA9, read[10] is 0 and read[15] is 0xAF.
        const bool carried = !callwire8() || i < 10 || i == 15;
        EXPECT_EQ(read[i], carried ? held[i] : 0) << i;
    }

    // Written back: the carried bytes change, Callwire8 leaves 10..14 of the relay's block.
    ASSERT_EQ(client.WriteParameter(0x03020100, 0x07060504, 0x0B0A0908, 0x2D0E0D0C), rpc::kRpcOk);
    // The words unpack to bytes 0, 1, 2 up to 14, then 0x2D. Byte 10 thus ends as 0x0A with
    // Callwire32 but keeps 0xAA with Callwire8.
    const CZekRpcServer::DeviceBlock now = server.parameter_block();
    for (std::size_t i = 0; i < 16; ++i) {
        const bool carried = !callwire8() || i < 10 || i == 15;
        const std::uint8_t written = i == 15 ? 0x2D : static_cast<std::uint8_t>(i);
        EXPECT_EQ(now[i], carried ? written : held[i]) << i;
    }
    EXPECT_EQ(server.Written(2).size(), variant().parameter_image_size);

    ASSERT_EQ(client.ReadParameter(read), rpc::kRpcOk);
    EXPECT_EQ(read[9], 9);
    EXPECT_EQ(read[15], 0x2D);
}

TEST_P(ZekRpcServerTest, TripRecordRoundTrip)
{
    // Little-endian currents 1000, 2000, 3000 and 100, then flag byte 5 and a nonzero last byte,
    // so that clearing it can be seen.
    const CZekRpcServer::TripRecord held{0xE8, 0x03, 0xD0, 0x07, 0xB8, 0x0B, 0x64, 0x00, 0x05, 0x42};
    server.SetTripRecord(held);
    std::uint8_t trip[10];
    ASSERT_EQ(client.ReadTripValues(trip), rpc::kRpcOk);
    EXPECT_EQ(std::memcmp(trip, held.data(), 9), 0);
    // The server sends all ten bytes for both variants; the zero comes from the Callwire8 client.
    EXPECT_EQ(trip[9], callwire8() ? 0 : 0x42);
}

TEST_P(ZekRpcServerTest, DeviceInformationInTheVariantsLayout)
{
    const std::string text = callwire8() ? "ZEK1-2/3*E Version:" : "QOL Version:";
    // The type 6 differs from the 4 expected for the Callwire8 label, which shows which source the
    // client used.
    server.SetDeviceInfo({0x0105, text, 6});
    std::uint16_t version = 0;
    char label[64];
    // Filled with a non-NUL character, so the string below can end only at a NUL that came from
    // the relay's padding.
    std::memset(label, '#', sizeof label);
    std::uint8_t type = 0;
    ASSERT_EQ(client.ReadDeviceInfo(&version, label, &type), rpc::kRpcOk);
    EXPECT_EQ(version, 0x0105);
    EXPECT_EQ(std::string(label), text);  // padded with NULs
    EXPECT_EQ(type, callwire8() ? 4 : 6);  // Callwire8 takes it from the label
}

TEST_P(ZekRpcServerTest, OverlongLabelIsCutToTheField)
{
    server.SetDeviceInfo({1, std::string(100, 'L'), 3});
    std::uint16_t version = 0;
    // One byte longer than the larger field and zeroed: a label that fills its field arrives
    // without a terminator, and this array supplies it.
    char label[65] = {};
    std::uint8_t type = 0;
    ASSERT_EQ(client.ReadDeviceInfo(&version, label, &type), rpc::kRpcOk);
    EXPECT_EQ(std::string(label), std::string(variant().label_size, 'L'));
}

TEST_P(ZekRpcServerTest, PlainReadsAndWritesKeepTheirPayloads)
{
    const Bytes words{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    ASSERT_TRUE(server.SetReadAnswer(10, words));
    EXPECT_FALSE(server.SetReadAnswer(10, Bytes(15)));  // not the answer length
    // Two bytes is the length a write answers with, so the refusal is due to the procedure and not
    // the size.
    EXPECT_FALSE(server.SetReadAnswer(7, Bytes(2)));    // a write
    ASSERT_TRUE(server.SetReadAnswer(8, {0x5A}));

    std::uint32_t four[4] = {};
    ASSERT_EQ(client.Read10(four), rpc::kRpcOk);
    // Also shows that the refused 15-byte answer left the earlier one in place.
    EXPECT_EQ(four[3], 4u);
    std::uint8_t answered = 0;
    ASSERT_EQ(client.Query08(7, &answered), rpc::kRpcOk);
    EXPECT_EQ(answered, 0x5A);
    // Procedure 8 works both ways: its request byte is recorded while its answer comes from
    // SetReadAnswer.
    EXPECT_EQ(server.Written(8), Bytes{0x07});

    // Starts nonzero, so the 0 expected below must have come from the relay.
    std::uint16_t unset = 0xFFFF;
    ASSERT_EQ(client.Read15(&unset), rpc::kRpcOk);
    EXPECT_EQ(unset, 0);  // zeros until set

    ASSERT_EQ(client.Write05(0x01020304, 0x99), rpc::kRpcOk);
    EXPECT_EQ(server.Written(5), (Bytes{0x04, 0x03, 0x02, 0x01, 0x99}));
    ASSERT_EQ(client.Write09(1, 2), rpc::kRpcOk);
    EXPECT_EQ(server.Written(9), (Bytes{1, 2}));
    // Procedure 22 exists in both variants but has not been called here, so nothing is recorded
    // for it.
    EXPECT_TRUE(server.Written(22).empty());
}

TEST_P(ZekRpcServerTest, ProceduresTwentyThreeAndFourFollowTheVariant)
{
    std::uint32_t value = 0;
    if (variant().provides_slots_24_25) {
        ASSERT_TRUE(server.SetReadAnswer(24, {0x78, 0x56, 0x34, 0x12}));
        ASSERT_EQ(client.Read24(&value), rpc::kRpcOk);
        EXPECT_EQ(value, 0x12345678u);
        ASSERT_EQ(client.Write23(3, 4), rpc::kRpcOk);
        EXPECT_EQ(server.Written(23), (Bytes{3, 4}));
    } else {
        // Four bytes would suit a u32 read; it is refused because Callwire8 ends at procedure 22.
        EXPECT_FALSE(server.SetReadAnswer(24, Bytes(4)));
        // A Callwire8 relay has no procedure 23 or 24 and stays silent.
        EXPECT_FALSE(server.Answer(Frame(24, 0, {0, 0})).has_value());
    }
}

TEST_P(ZekRpcServerTest, OtherProgramNumberMakesAWrongServer)
{
    // Gives 22 or 25, which neither variant uses. The client identifies the server before the read
    // and stops there.
    server.SetProgram(variant().program_number + 1, 1);
    std::uint8_t trip[10];
    EXPECT_EQ(client.ReadTripValues(trip), rpc::kRpcWrongServer);
    // With the right program number but version 2 the server is still refused, so both values have
    // to match.
    server.SetProgram(variant().program_number, 2);
    EXPECT_EQ(client.ReadTripValues(trip), rpc::kRpcWrongServer);
    // A failed check is not remembered: the same client succeeds once the identification fits
    // again.
    server.SetProgram(variant().program_number, 1);
    EXPECT_EQ(client.ReadTripValues(trip), rpc::kRpcOk);
}

TEST_P(ZekRpcServerTest, StatusFaultInEachScope)
{
    std::uint8_t trip[10];
    server.SetStatusFault(9, StatusFaultScope::AllButIdentification);
    EXPECT_EQ(client.ReadTripValues(trip), 9u);
    EXPECT_TRUE(client.ServerVerified());

    server.SetStatusFault(12, StatusFaultScope::All);
    rpc_info info{};
    EXPECT_EQ(client.GetRpcInfo(&info), 12u);

    server.SetStatusFault(0, StatusFaultScope::All);
    EXPECT_EQ(client.ReadTripValues(trip), rpc::kRpcOk);
}

TEST_P(ZekRpcServerTest, StaysSilentForMalformedRequests)
{
    // Handed straight to the server, since the client builds only well-formed requests. Each entry
    // breaks one rule: procedure 3 wants exactly two bytes, procedure 7 four, and the first
    // missing procedure is 23 or 25.
    const std::pair<const char*, Bytes> requests[] = {
        {"shorter than a header", {0x01, 0x00, 0x00}},
        {"nonzero status", Frame(3, 0, {0, 0}, 1)},
        {"procedure beyond the variant", Frame(variant().procedure_count, 0, {0, 0})},
        {"request payload too long", Frame(3, 0, {0, 0, 0})},
        {"request payload too short", Frame(7, 0, {0, 0, 0})},
        {"identification without its byte", Frame(0, 0, {})},
    };
    for (const auto& [name, request] : requests)
        EXPECT_FALSE(server.Answer(request).has_value()) << name;
}

TEST_P(ZekRpcServerTest, AnswerRepeatsProcedureAndSequence)
{
    // An uneven sequence number such as 0xBEEF would reveal swapped bytes. The expected size is
    // the 4-byte header plus the 10-byte trip record.
    const auto answer = server.Answer(Frame(3, 0xBEEF, {0, 0}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(rpctest::ProcedureOf(*answer), 3);
    EXPECT_EQ(rpctest::SequenceOf(*answer), 0xBEEF);
    EXPECT_EQ(answer->size(), 4u + 10u);
}

// The parameters are addresses of the shared tables, which outlive the tests. The library name
// becomes the test suffix, which gtest requires to be alphanumeric or underscore.
INSTANTIATE_TEST_SUITE_P(Variants, ZekRpcServerTest, ::testing::Values(&zek::kCallwire8, &zek::kCallwire32),
                         [](const auto& info) { return std::string(info.param->library); });

}  // namespace
