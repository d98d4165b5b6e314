// The device client's operations against a scripted relay behind a scripted
// link: one conformance suite run for both variants, then the differences.

#include "rpc_zek/zek_link_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "rpc_basis/le_bytes.h"
#include "scripted_link.h"

namespace {

using rpctest::AnswerTo;
using rpctest::Bytes;
using rpctest::Frame;
using rpctest::LinkLog;
using rpctest::LinkReply;
using rpctest::PayloadOf;
using rpctest::ProcedureOf;
using rpctest::RpcInfoPayload;
using rpctest::ScriptedLink;
using rpctest::SequenceOf;
using zek::kCallwire32;
using zek::kCallwire8;
using zek::ZekLinkClient;
using zek::ZekVariant;

// Three attempts with a short time-out keep the silent-relay tests quick; the expected lists of
// sent procedures below depend on the 3.
constexpr rpc::RpcTiming kShort{20, 3};
// Prefills destinations, so that a byte still holding it shows that a failed operation wrote
// nothing.
constexpr std::uint8_t kSentinel = 0xEE;

// The relay at the far end of the scripted link, set up by each test.
struct ScriptedRelay {
    // Must equal the variant's program number for operations to get past the server check; the
    // fixture's SetUp sees to that.
    std::uint16_t program = 0;
    std::map<std::uint16_t, Bytes> answers;  // payload per procedure; two zero bytes otherwise
    std::optional<std::uint8_t> status;      // answered by every procedure but 0
    bool silent = false;                     // answers nothing
    bool silent_after_identification = false;
    bool late = false;                       // repeats the previous sequence number

    // The order of the tests matters. Silence comes first and covers identification as well;
    // procedure 0 is then answered normally, so that status and late affect only the operations
    // that follow a successful identification.
    LinkReply operator()(const Bytes& request) const
    {
        const std::uint16_t procedure = ProcedureOf(request);
        if (silent || (silent_after_identification && procedure != 0))
            return {};
        if (procedure == 0)
            return {0, AnswerTo(request, RpcInfoPayload(program, 1))};
        if (status)
            return {0, AnswerTo(request, {0, 0}, *status)};
        const auto found = answers.find(procedure);
        const Bytes payload = found != answers.end() ? found->second : Bytes{0, 0};
        // The answer is well formed except for its sequence number, one below the request's; the
        // cast makes 0 wrap to 65535.
        if (late)
            return {0, Frame(procedure, static_cast<std::uint16_t>(SequenceOf(request) - 1), payload)};
        return {0, AnswerTo(request, payload)};
    }
};

// Spells out the wire order independently of the code under test: 0xA1B2C3D4 gives D4 C3 B2 A1.
Bytes WordBytes(std::initializer_list<std::uint32_t> words)
{
    Bytes bytes;
    for (std::uint32_t word : words) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    }
    return bytes;
}

// Gives bytes that all differ, so a shifted or swapped copy shows up: Sequence(0x10, 16) runs from
// 0x10 to 0x1F.
Bytes Sequence(std::uint8_t first, std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Runs each test once per variant. The link's callback reads relay through the fixture, so a test
// may change the relay's behaviour after the client exists and the next request sees it.
class ZekClientTest : public ::testing::TestWithParam<const ZekVariant*> {
protected:
    void SetUp() override { relay.program = variant().program_number; }

    const ZekVariant& variant() const { return *GetParam(); }

    // A client on a scripted link (or with a factory that gives no link).
    std::unique_ptr<ZekLinkClient> MakeClient(bool with_link = true)
    {
        // A new log for each client, so sent() covers only the client made last. The fixture
        // shares ownership, which lets a test inspect the log after the link has been deleted.
        log = std::make_shared<LinkLog>();
        zek::CommLinkFactory factory = [this] {
            return new ScriptedLink([this](const Bytes& r) { return relay(r); }, log);
        };
        if (!with_link)
            factory = [] { return nullptr; };
        return std::make_unique<ZekLinkClient>(variant(), "Test Rpc Zek", "ZEK", 100, 101, factory, kShort);
    }

    // Created on first use and then kept, so several calls in one test share the server check and
    // the sequence numbers.
    ZekLinkClient& client()
    {
        if (!client_)
            client_ = MakeClient();
        return *client_;
    }

    // Needs a client made beforehand, because log is null until MakeClient runs.
    std::vector<Bytes>& sent() { return log->sent; }

    // Procedure numbers of everything sent, in order.
    std::vector<std::uint16_t> SentProcedures()
    {
        std::vector<std::uint16_t> procedures;
        for (const Bytes& frame : sent())
            procedures.push_back(ProcedureOf(frame));
        return procedures;
    }

    ScriptedRelay relay;
    std::shared_ptr<LinkLog> log;
    // Declared last so that it is destroyed first, while the relay and log that its link uses
    // still exist.
    std::unique_ptr<ZekLinkClient> client_;
};

// One operation: what it sends, what the relay answers and what the caller
// gets. `run` calls the operation with destinations prefilled with the
// sentinel and returns their bytes afterwards in `out`.
struct OperationCase {
    const char* name;
    std::uint16_t procedure;
    // Payload bytes expected on the wire; for operations without arguments these are two zero
    // bytes.
    Bytes request;
    Bytes answer;
    // Bytes the caller should find in its destination; empty for writes, which have none.
    Bytes handed;
    std::function<std::uint32_t(dt_rpc_zek&, Bytes& out)> run;
};

template <typename T, std::size_t N>
std::uint32_t ReadInto(Bytes& out, const std::function<std::uint32_t(T*)>& read)
{
    T destination[N];
    std::memset(destination, kSentinel, sizeof destination);
    const std::uint32_t result = read(destination);
    out.assign(reinterpret_cast<std::uint8_t*>(destination),
               reinterpret_cast<std::uint8_t*>(destination) + sizeof destination);
    return result;
}

// Operations that behave alike in both variants. Parameters, trip values and device information
// are left out because their lengths or contents depend on the variant; they have tests of their
// own.
std::vector<OperationCase> CommonOperations()
{
    using Out = Bytes&;
    return {
        {"Read04", 4, {0, 0}, Sequence(1, 5), Sequence(1, 5),
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint8_t, 5>(o, [&](auto* d) { return c.Read04(d); }); }},
        {"Write05", 5, {0x04, 0x03, 0x02, 0x01, 0x99}, {0, 0}, {},
         [](dt_rpc_zek& c, Out) { return c.Write05(0x01020304, 0x99); }},
        {"Write07", 7, {0x78, 0x56, 0x34, 0x12}, {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write07(0x12345678); }},
        {"Query08", 8, {0x07}, {0x5A}, {0x5A},
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint8_t, 1>(o, [&](auto* d) { return c.Query08(7, d); }); }},
        {"Write09", 9, {0x11, 0x22}, {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write09(0x11, 0x22); }},
        {"Read10", 10, {0, 0}, Sequence(0x10, 16), Sequence(0x10, 16),
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint32_t, 4>(o, [&](auto* d) { return c.Read10(d); }); }},
        {"Read11", 11, {0, 0}, Sequence(0x20, 8), Sequence(0x20, 8),
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint32_t, 2>(o, [&](auto* d) { return c.Read11(d); }); }},
        {"Write12", 12, {0x33, 0x44}, {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write12(0x33, 0x44); }},
        {"Write13", 13, WordBytes({0xA1B2C3D4}), {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write13(0xA1B2C3D4); }},
        {"Write14", 14, WordBytes({0xFFFFFFFF}), {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write14(0xFFFFFFFF); }},
        {"Read15", 15, {0, 0}, {0x34, 0x12}, {0x34, 0x12},
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint16_t, 1>(o, [&](auto* d) { return c.Read15(d); }); }},
        {"Read16", 16, {0, 0}, Sequence(0x30, 11), Sequence(0x30, 11),
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint8_t, 11>(o, [&](auto* d) { return c.Read16(d); }); }},
        {"Write17", 17, WordBytes({17}), {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write17(17); }},
        {"Read18", 18, {0, 0}, Sequence(0x40, 16), Sequence(0x40, 16),
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint32_t, 4>(o, [&](auto* d) { return c.Read18(d); }); }},
        {"Command19", 19, {0, 0}, {0xFF, 0xFF}, {}, [](dt_rpc_zek& c, Out) { return c.Command19(); }},
        {"Write20", 20, WordBytes({0x00010000}), {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write20(0x00010000); }},
        {"Read21", 21, {0, 0}, Sequence(0x50, 6), Sequence(0x50, 6),
         [](dt_rpc_zek& c, Out o) { return ReadInto<std::uint8_t, 6>(o, [&](auto* d) { return c.Read21(d); }); }},
        {"Write22", 22, WordBytes({22}), {0, 0}, {}, [](dt_rpc_zek& c, Out) { return c.Write22(22); }},
    };
}

// Procedures 23 and 24, which only Callwire32 provides.
std::vector<OperationCase> Slot24And25Operations()
{
    return {
        {"Write23", 23, {0x01, 0x02}, {0, 0}, {}, [](dt_rpc_zek& c, Bytes&) { return c.Write23(1, 2); }},
        {"Read24", 24, {0, 0}, {0x04, 0x03, 0x02, 0x01}, {0x04, 0x03, 0x02, 0x01},
         [](dt_rpc_zek& c, Bytes& o) { return ReadInto<std::uint32_t, 1>(o, [&](auto* d) { return c.Read24(d); }); }},
    };
}

std::vector<OperationCase> ProvidedOperations(const ZekVariant& variant)
{
    std::vector<OperationCase> cases = CommonOperations();
    if (variant.provides_slots_24_25) {
        // The range loop keeps the returned vector alive until it ends, so its elements can be
        // moved from.
        for (OperationCase& c : Slot24And25Operations())
            cases.push_back(std::move(c));
    }
    return cases;
}

TEST_P(ZekClientTest, ConstructionOpensTheLinkAndDestructionClosesAndDeletesIt)
{
    auto made = MakeClient();
    ASSERT_EQ(log->opens.size(), 1u);
    const rpctest::OpenArgs& open = log->opens[0];
    EXPECT_EQ(open.client, "Test Rpc Zek");
    EXPECT_EQ(open.service, "RPC_DSP");
    EXPECT_EQ(open.device, "ZEK");
    EXPECT_EQ(open.first, 100);
    EXPECT_EQ(open.second, 101);
    // Opening the link sends nothing; the server is identified only when the first operation needs
    // it.
    EXPECT_TRUE(sent().empty());

    // Deletes through the interface pointer, as a user of the library does, which proves that the
    // virtual destructor reaches the one closing the link.
    std::unique_ptr<dt_rpc_zek> as_interface(made.release());
    as_interface.reset();
    EXPECT_EQ(log->closes, 1);
    EXPECT_TRUE(log->deleted);
}

TEST_P(ZekClientTest, OperationsSendTheirRequestAndHandOnTheAnswer)
{
    for (const OperationCase& c : ProvidedOperations(variant())) {
        SCOPED_TRACE(c.name);
        relay.answers[c.procedure] = c.answer;
        // A fresh client per case makes the frames predictable: identification at index 0, then
        // the operation at index 1.
        auto fresh = MakeClient();
        Bytes out;
        ASSERT_EQ(c.run(*fresh, out), rpc::kRpcOk);
        EXPECT_EQ(out, c.handed);
        ASSERT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, c.procedure}));
        EXPECT_EQ(PayloadOf(sent()[1]), c.request);
    }
}

// Tries every operation with one byte too few and one too many, so Read04 gets 4 and then 6 bytes
// instead of 5. Writes are covered too, as their two-byte acknowledgement is held to the same
// rule.
TEST_P(ZekClientTest, AnswerOfAnotherLengthIsMalformedAndLeavesTheDestination)
{
    for (const OperationCase& c : ProvidedOperations(variant())) {
        for (int delta : {-1, +1}) {
            SCOPED_TRACE(std::string(c.name) + (delta < 0 ? " short" : " long"));
            Bytes answer = c.answer;
            answer.resize(answer.size() + delta, 0);
            relay.answers[c.procedure] = answer;
            auto fresh = MakeClient();
            Bytes out;
            EXPECT_EQ(c.run(*fresh, out), rpc::kRpcMalformedAnswer);
            // Every destination byte must still be the sentinel; for writes both sides are empty.
            EXPECT_EQ(out, Bytes(c.handed.size(), kSentinel));
        }
    }
}

// Null is refused ahead of the server check, so not even an identification frame may appear.
// ReadDeviceInfo is tried with each of its three pointers null in turn.
TEST_P(ZekClientTest, NullDestinationsGiveSixAndSendNothing)
{
    dt_rpc_zek& c = client();
    std::uint16_t version = 0;
    char label[64];
    std::uint8_t type = 0;
    const std::pair<const char*, std::function<std::uint32_t()>> calls[] = {
        {"GetRpcInfo", [&] { return c.GetRpcInfo(nullptr); }},
        {"ReadParameter", [&] { return c.ReadParameter(nullptr); }},
        {"ReadTripValues", [&] { return c.ReadTripValues(nullptr); }},
        {"Read04", [&] { return c.Read04(nullptr); }},
        {"ReadDeviceInfo version", [&] { return c.ReadDeviceInfo(nullptr, label, &type); }},
        {"ReadDeviceInfo label", [&] { return c.ReadDeviceInfo(&version, nullptr, &type); }},
        {"ReadDeviceInfo type", [&] { return c.ReadDeviceInfo(&version, label, nullptr); }},
        {"Query08", [&] { return c.Query08(1, nullptr); }},
        {"Read10", [&] { return c.Read10(nullptr); }},
        {"Read11", [&] { return c.Read11(nullptr); }},
        {"Read15", [&] { return c.Read15(nullptr); }},
        {"Read16", [&] { return c.Read16(nullptr); }},
        {"Read18", [&] { return c.Read18(nullptr); }},
        {"Read21", [&] { return c.Read21(nullptr); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), rpc::kRpcNothingToTalk) << name;
    EXPECT_TRUE(sent().empty());
}

TEST_P(ZekClientTest, ServerIsIdentifiedOnceBeforeTheFirstOperation)
{
    relay.answers[3] = Bytes(10);
    std::uint8_t trip[10];
    ASSERT_EQ(client().ReadTripValues(trip), rpc::kRpcOk);
    ASSERT_EQ(client().Write07(1), rpc::kRpcOk);
    // A single 0 at the front shows that the second operation relies on the earlier verification.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, 3, 7}));
    EXPECT_TRUE(client().ServerVerified());
}

TEST_P(ZekClientTest, SilentRelayFailsIdentificationAndTheNextOperationTriesAgain)
{
    relay.silent = true;
    std::uint8_t trip[10];
    EXPECT_EQ(client().ReadTripValues(trip), rpc::kRpcTimeout);
    // Three unanswered identification attempts, and procedure 3 itself is never sent.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, 0, 0}));
    EXPECT_EQ(client().ReadTripValues(trip), rpc::kRpcTimeout);
    // The failure is not remembered: the second call makes three more attempts, six in all.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>(6, 0)));
}

TEST_P(ZekClientTest, RelayThatStopsAnsweringAfterVerificationCostsOnlyItsOwnAttempts)
{
    ASSERT_EQ(client().Command19(), rpc::kRpcOk);
    relay.silent = true;
    EXPECT_EQ(client().Command19(), rpc::kRpcTimeout);
    // The first 19 was answered; the other three are the attempts of the failing call. No 0 comes
    // between them, so a time-out does not start a new identification within the call.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, 19, 19, 19, 19}));
}

TEST_P(ZekClientTest, WrongServerFailsEveryOperationWithoutSendingIt)
{
    // Picks the other variant's program number, so the relay answers properly but is the wrong one
    // for this client.
    relay.program = variant().program_number == 21 ? 24 : 21;
    std::uint8_t block[16];
    EXPECT_EQ(client().ReadParameter(block), rpc::kRpcWrongServer);
    EXPECT_EQ(client().WriteParameter(0, 0, 0, 0), rpc::kRpcWrongServer);
    EXPECT_EQ(client().Command19(), rpc::kRpcWrongServer);
    // One identification for each of the three operations: a wrong program is a valid answer, so
    // it is not retried within a call, yet the next call asks again.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, 0, 0}));
    // The identification itself still works: it runs without the check.
    rpc_info info{};
    EXPECT_EQ(client().GetRpcInfo(&info), rpc::kRpcOk);
    EXPECT_NE(info.program, variant().program_number);
}

TEST_P(ZekClientTest, RelayStatusIsHandedOnAtOnce)
{
    relay.status = 5;
    std::uint8_t block[16];
    std::memset(block, kSentinel, sizeof block);
    EXPECT_EQ(client().ReadParameter(block), 5u);
    // Procedure 1 appears once: a status other than success is an answer, so the remaining
    // attempts are not used.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, 1}));
    // ReadParameter fills a local image and converts it only on success, so both ends of the block
    // keep the sentinel.
    EXPECT_EQ(block[0], kSentinel);
    EXPECT_EQ(block[15], kSentinel);
}

// A late answer of the call before is another request's: every attempt waits out its time-out.
TEST_P(ZekClientTest, LateAnswerIsPassedOverAndEveryAttemptIsMade)
{
    ASSERT_EQ(client().Write07(1), rpc::kRpcOk);
    // Switched on after one successful write, so that identification is already done and the
    // answers carry the number of the call before.
    relay.late = true;
    EXPECT_EQ(client().Write07(2), rpc::kRpcTimeout);
    // One 7 for the successful write and three for the call that timed out.
    EXPECT_EQ(SentProcedures(), (std::vector<std::uint16_t>{0, 7, 7, 7, 7}));
}

TEST_P(ZekClientTest, SequenceNumbersCountOnAcrossIdentifications)
{
    ASSERT_EQ(client().Write13(1), rpc::kRpcOk);
    ASSERT_EQ(client().Write13(2), rpc::kRpcOk);
    rpc_info info{};
    ASSERT_EQ(client().GetRpcInfo(&info), rpc::kRpcOk);
    ASSERT_EQ(client().Write13(3), rpc::kRpcOk);
    const std::uint16_t start = SequenceOf(sent()[0]);
    std::vector<std::pair<std::uint16_t, int>> seen;
    for (const Bytes& frame : sent())
        seen.emplace_back(ProcedureOf(frame), static_cast<std::uint16_t>(SequenceOf(frame) - start));
    const std::vector<std::pair<std::uint16_t, int>> expected{{0, 0}, {13, 0}, {13, 1}, {0, 1}, {13, 2}};
    EXPECT_EQ(seen, expected);
}

// A factory that returns null still yields a usable object whose operations fail with a code
// instead of reaching for the absent link.
TEST_P(ZekClientTest, ClientWithoutLinkAnswersEightToEveryProvidedOperation)
{
    auto linkless = MakeClient(false);
    rpc_info info{};
    EXPECT_EQ(linkless->GetRpcInfo(&info), rpc::kRpcLinkNotActive);
    std::uint8_t block[16];
    EXPECT_EQ(linkless->ReadParameter(block), rpc::kRpcLinkNotActive);
    EXPECT_EQ(linkless->WriteParameter(1, 2, 3, 4), rpc::kRpcLinkNotActive);
    for (const OperationCase& c : ProvidedOperations(variant())) {
        Bytes out;
        EXPECT_EQ(c.run(*linkless, out), rpc::kRpcLinkNotActive) << c.name;
    }
}

// Checks which refusal wins: a variant without these slots gives kRpcNotProvided with and without
// a link, while the other gets as far as the link.
TEST_P(ZekClientTest, Slots24And25FollowTheVariant)
{
    for (bool with_link : {true, false}) {
        SCOPED_TRACE(with_link ? "with link" : "without link");
        auto fresh = MakeClient(with_link);
        for (const OperationCase& c : Slot24And25Operations()) {
            relay.answers[c.procedure] = c.answer;
            Bytes out;
            const std::uint32_t result = c.run(*fresh, out);
            if (variant().provides_slots_24_25)
                EXPECT_EQ(result, with_link ? rpc::kRpcOk : rpc::kRpcLinkNotActive) << c.name;
            else
                EXPECT_EQ(result, rpc::kRpcNotProvided) << c.name;
        }
        if (!variant().provides_slots_24_25 && with_link) {
            EXPECT_TRUE(sent().empty());  // neither checked the server nor sent
        }
    }
}

// The parameter image of each variant, both ways.
TEST_P(ZekClientTest, ParameterBlockTravelsAsTheVariantsImage)
{
    // Each byte holds its own index except the last, 0x2D, so its move from block byte 15 to image
    // byte 10 can be recognised.
    const Bytes block = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                         0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x2D};
    const bool eleven = variant().parameter_image_size == 11;
    const Bytes image = eleven ? Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x2D} : block;

    // The words are the block read low byte first: bytes 0C 0D 0E 2D make 0x2D0E0D0C.
    ASSERT_EQ(client().WriteParameter(0x03020100, 0x07060504, 0x0B0A0908, 0x2D0E0D0C), rpc::kRpcOk);
    EXPECT_EQ(PayloadOf(sent().back()), image);

    relay.answers[1] = image;
    std::uint8_t read[16];
    // The sentinel ensures that zeros found at bytes 10 to 14 were written by the read and not
    // left from before.
    std::memset(read, kSentinel, sizeof read);
    ASSERT_EQ(client().ReadParameter(read), rpc::kRpcOk);
    // The short image loses 0A to 0E on the way out, so those positions come back as zero.
    const Bytes expected = eleven ? Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                          0x08, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2D}
                                  : block;
    EXPECT_EQ(Bytes(read, read + 16), expected);
}

TEST_P(ZekClientTest, ParameterImageOfTheOtherVariantIsMalformed)
{
    // Swaps the lengths, 16 bytes for the variant that expects 11 and the reverse; the length
    // check alone has to tell them apart.
    relay.answers[1] = Bytes(variant().parameter_image_size == 11 ? 16 : 11, 0x01);
    std::uint8_t read[16];
    std::memset(read, kSentinel, sizeof read);
    EXPECT_EQ(client().ReadParameter(read), rpc::kRpcMalformedAnswer);
    EXPECT_EQ(Bytes(read, read + 16), Bytes(16, kSentinel));
}

TEST_P(ZekClientTest, TripRecordLastByteFollowsTheVariant)
{
    relay.answers[3] = {0x10, 0x01, 0x20, 0x02, 0x30, 0x03, 0x40, 0x04, 0x85, 0x77};
    std::uint8_t trip[10];
    ASSERT_EQ(client().ReadTripValues(trip), rpc::kRpcOk);
    // Taken from the relay's answer, so the other nine bytes must arrive unchanged; only the final
    // 0x77 turns to 0 where the variant clears it.
    Bytes expected = relay.answers[3];
    if (variant().clears_trip_byte9)
        expected[9] = 0;
    EXPECT_EQ(Bytes(trip, trip + 10), expected);
}

TEST_P(ZekClientTest, DeviceInformationOfTheOtherLayoutIsMalformedAndLeavesTheDestinations)
{
    // Sends 52 bytes where 66 are expected and the reverse. The three destinations start with
    // recognisable values, which must survive.
    relay.answers[6] = Bytes(variant().device_info_size == 66 ? 52 : 66, 0x41);
    std::uint16_t version = 0x1234;
    char label[64];
    std::memset(label, 'x', sizeof label);
    std::uint8_t type = 0x56;
    EXPECT_EQ(client().ReadDeviceInfo(&version, label, &type), rpc::kRpcMalformedAnswer);
    EXPECT_EQ(version, 0x1234);
    EXPECT_EQ(label[0], 'x');
    EXPECT_EQ(type, 0x56);
}

// Names each run after the variant's library field, so that a failure tells which variant it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Variants, ZekClientTest, ::testing::Values(&kCallwire8, &kCallwire32),
                         [](const auto& info) { return std::string(info.param->library); });

// Callwire32's device information: version, 48 label bytes, type byte.
TEST(Callwire32DeviceInfo, HandsOnVersionLabelAndTypeByte)
{
    Bytes answer(52, 0);
    rpc::PutLe16(answer.data(), 0x0203);
    const std::string text = "QOL Version:";
    std::copy(text.begin(), text.end(), answer.begin() + 2);
    answer[49] = 'Z';  // the last label byte is copied as it is, no terminator added
    answer[50] = 10;
    answer[51] = 0x99;
    auto log = std::make_shared<LinkLog>();
    ZekLinkClient client(
        kCallwire32, "c", "ZEK", 100, 101,
        [&] {
            return new ScriptedLink(
                [&](const Bytes& r) {
                    return LinkReply{0, AnswerTo(r, ProcedureOf(r) == 0 ? RpcInfoPayload(24, 1) : answer)};
                },
                log);
        },
        kShort);
    std::uint16_t version = 0;
    char label[50];
    std::memset(label, '#', sizeof label);
    std::uint8_t type = 0;
    ASSERT_EQ(client.ReadDeviceInfo(&version, label, &type), rpc::kRpcOk);
    EXPECT_EQ(version, 0x0203);
    EXPECT_EQ(std::string(label, 48), std::string(answer.begin() + 2, answer.begin() + 50));
    EXPECT_EQ(label[48], '#');  // nothing written past the 48 bytes
    EXPECT_EQ(type, 10);
}

// One label and the hardware type it should give; 0 stands for a label the table does not hold.
struct LabelCase {
    const char* name;
    std::string label;  // the 64 bytes start with it, NUL padded
    std::uint8_t type;
};

class Callwire8Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Callwire8Label, GivesTheHardwareTypeOfTheTable)
{
    const LabelCase& c = GetParam();
    // 66 bytes, version and 64 label bytes, with no type byte: the type has to come from the
    // label. The zero fill supplies the NUL padding.
    Bytes answer(66, 0);
    rpc::PutLe16(answer.data(), 7);
    std::copy(c.label.begin(), c.label.end(), answer.begin() + 2);
    ZekLinkClient client(kCallwire8, "c", "ZEK", 100, 101,
                         [&] {
                             return new ScriptedLink([&](const Bytes& r) {
                                 return LinkReply{0, AnswerTo(r, ProcedureOf(r) == 0 ? RpcInfoPayload(21, 1) : answer)};
                             });
                         },
                         kShort);
    std::uint16_t version = 0;
    char label[64];
    // Starts at a value no case expects, so that an expected 0 proves that the type was written.
    std::uint8_t type = 0xFF;
    ASSERT_EQ(client.ReadDeviceInfo(&version, label, &type), rpc::kRpcOk);
    EXPECT_EQ(version, 7);
    EXPECT_EQ(type, c.type);
    // The label is handed on in full, including bytes after a NUL, even when its type is unknown.
    EXPECT_EQ(std::memcmp(label, answer.data() + 2, 64), 0);
}

// Covers the six table entries and then near misses. In text_after_nul the explicit length 20
// keeps the 15 label characters, the NUL and the four after it, which must not affect the match;
// the 64 A's fill the field, so the search finds no NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Callwire8Label,
    ::testing::Values(LabelCase{"type1", "ZEK1-1 Version:", 1}, LabelCase{"type1_E", "ZEK1-1*E Version:", 3},
                      LabelCase{"type1_X", "ZEK1-1*X Version:", 3}, LabelCase{"type2", "ZEK1-2/3 Version:", 2},
                      LabelCase{"type2_E", "ZEK1-2/3*E Version:", 4}, LabelCase{"type2_X", "ZEK1-2/3*X Version:", 4},
                      LabelCase{"trailing_blank", "ZEK1-1 Version: ", 0}, LabelCase{"empty", "", 0},
                      LabelCase{"lower_case", "zek1-1 Version:", 0}, LabelCase{"prefix_only", "ZEK1-1", 0},
                      LabelCase{"text_after_nul", std::string("ZEK1-1 Version:\0junk", 20), 1},
                      LabelCase{"no_nul_in_64_bytes", std::string(64, 'A'), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
