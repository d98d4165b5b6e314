/*
 * Exercises the RPC client against a scripted link that records each transmitted frame and lets a
 * responder decide what comes back. The fixture connects one client to a well-behaved server; a
 * test swaps the responder, makes a call, then checks the result code together with the number of
 * frames sent and answers discarded. Those counts show whether a call retried, stopped early or
 * never reached the line. The last tests check the result codes' texts, sentences and kinds
 * without a client.
 */
#include "rpc_basis/rpc_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "linkcore/link_errors.h"
#include "scripted_link.h"

namespace {

using rpctest::AnswerTo;
using rpctest::Bytes;
using rpctest::Frame;
using rpctest::LinkReply;
using rpctest::ProcedureOf;
using rpctest::RpcInfoPayload;
using rpctest::ScriptedLink;
using rpctest::SequenceOf;

constexpr std::uint16_t kProgram = 24;
constexpr std::uint16_t kVersion = 1;
// A time-out of 20 ms and 3 attempts, so a call nobody answers fails after about 60 ms.
constexpr rpc::RpcTiming kShort{20, 3};

// A core with a few procedures on short time-outs, and a way to switch the link flag.
class TestClient : public rpc::RpcClient {
public:
    // The base registers procedure 0 itself; with a count of 5, the body below fills the remaining
    // numbers 1 to 4.
    explicit TestClient(rpc::RpcTiming timing = kShort) : RpcClient(5, kProgram, kVersion, timing)
    {
        for (std::uint16_t number = 1; number < 5; ++number)
            RegisterProcedure(number, timing.timeout_ms, timing.attempts);
    }
    using RpcClient::SetLinkActive;

    // One call of a procedure with a 2-byte request, as the operations make it.
    std::uint32_t Exchange(std::uint16_t procedure, Bytes* answer = nullptr)
    {
        // Held until the answer has been copied, because data points into the link's frame and
        // another thread's call could replace it.
        auto lock = LockCalls();
        std::uint32_t error = 0;
        std::uint8_t* payload = ObtainRequest(2, error);
        if (!payload)
            return error;
        payload[0] = payload[1] = 0;
        std::uint16_t length = 0;
        const std::uint8_t* data = Call(procedure, length, error);
        // An error leaves the caller's vector as it was; a header-only answer empties it, as its
        // length is 0.
        if (data && answer)
            answer->assign(data, data + length);
        return error;
    }
};

// Answers identification with the right program and echoes every other request.
LinkReply GoodServer(const Bytes& request)
{
    // CheckServer compares the program and version of this answer, so with this responder a check
    // succeeds.
    if (ProcedureOf(request) == 0)
        return {0, AnswerTo(request, RpcInfoPayload(kProgram, kVersion))};
    return {0, AnswerTo(request, {0xAB, 0xCD})};
}

// The client is attached and active before each test body runs, so a test that wants a dead link
// has to switch it off itself.
class RpcClientTest : public ::testing::Test {
protected:
    RpcClientTest() : link(GoodServer)
    {
        client.Attach(&link, &link);
        client.SetLinkActive(true);
    }

    // Holds one entry for each transmission, retries included, in the order they were sent. It is
    // a reference to the live log, so later calls extend what it shows.
    const std::vector<Bytes>& sent() { return link.log().sent; }

    // Declared before the client, so that it is destroyed after it: the client keeps plain
    // pointers to the link.
    ScriptedLink link;
    TestClient client;
};

TEST_F(RpcClientTest, IdentificationSendsProcedureZeroAndReadsAllFiveWords)
{
    // Five different values, so that two words swapped while reading would show up below.
    link.set_responder([](const Bytes& request) {
        return LinkReply{0, AnswerTo(request, RpcInfoPayload(kProgram, kVersion, 0x1111, 0x2222, 0x3333))};
    });
    rpc_info info{};
    ASSERT_EQ(client.GetRpcInfo(&info), rpc::kRpcOk);
    EXPECT_EQ(info.info0, 0x1111);
    EXPECT_EQ(info.program, kProgram);
    EXPECT_EQ(info.info2, 0x2222);
    EXPECT_EQ(info.version, kVersion);
    EXPECT_EQ(info.info4, 0x3333);

    ASSERT_EQ(sent().size(), 1u);
    // The sequence number starts at random, so it is taken from the frame itself; what is checked
    // is procedure 0, status 0 and the single zero payload byte.
    EXPECT_EQ(sent()[0], Frame(0, SequenceOf(sent()[0]), {0x00}));
    // Procedure 0 keeps counting across identifications.
    ASSERT_EQ(client.GetRpcInfo(&info), rpc::kRpcOk);
    // The cast lets the comparison hold when the random start makes the second number wrap to 0.
    EXPECT_EQ(SequenceOf(sent()[1]), static_cast<std::uint16_t>(SequenceOf(sent()[0]) + 1));
}

TEST_F(RpcClientTest, IdentificationWithNullDestinationSendsNothing)
{
    // The null test comes before a buffer is requested, hence the empty log.
    EXPECT_EQ(client.GetRpcInfo(nullptr), rpc::kRpcNothingToTalk);
    EXPECT_TRUE(sent().empty());
}

TEST_F(RpcClientTest, IdentificationAnswerOfWrongLengthIsMalformed)
{
    // Eight bytes are two short of the 10-byte record. The header is in order, so the call itself
    // succeeds and GetRpcInfo rejects the length.
    link.set_responder([](const Bytes& request) { return LinkReply{0, AnswerTo(request, Bytes(8))}; });
    // 0x7777 is a marker: it survives only if nothing is written before the length has been
    // checked.
    rpc_info info{0x7777, 0, 0, 0, 0};
    EXPECT_EQ(client.GetRpcInfo(&info), rpc::kRpcMalformedAnswer);
    EXPECT_EQ(info.info0, 0x7777);  // destination unchanged
}

TEST_F(RpcClientTest, SilentLinkTriesEveryAttemptWithOneSequenceNumberAndNoDiscardAfterTimeOuts)
{
    // Without a responder no answer comes, so each of the three attempts runs into its time-out.
    link.set_responder({});
    EXPECT_EQ(client.Exchange(2), rpc::kRpcTimeout);
    ASSERT_EQ(sent().size(), 3u);
    for (const Bytes& frame : sent()) {
        EXPECT_EQ(ProcedureOf(frame), 2);
        EXPECT_EQ(SequenceOf(frame), SequenceOf(sent()[0]));
    }
    // A time-out must not discard: an answer to the first attempt may arrive during the second and
    // is still valid, since both carry the same number.
    EXPECT_EQ(link.log().discards, 1);  // only the one before the first attempt
}

// Every answer of this call that was fetched ends the call at once, whatever
// was wrong with it.
TEST_F(RpcClientTest, FetchedAnswerEndsTheCallWithoutFurtherAttempts)
{
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes& request)> answer;
        std::uint32_t expected;
    };
    // Status 15 is the largest the header's four bits can hold. The two short frames give 3,
    // kRpcMalformedAnswer, because Receive checks the length before it reads a header.
    const Case cases[] = {
        {"server status 5", [](const Bytes& r) { return AnswerTo(r, {0, 0}, 5); }, 5},
        {"server status 15", [](const Bytes& r) { return AnswerTo(r, {0, 0}, 15); }, 15},
        {"shorter than a header", [](const Bytes&) { return Bytes{0x03, 0x00}; }, 3},
        {"empty frame", [](const Bytes&) { return Bytes{}; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink scripted([&](const Bytes& r) { return LinkReply{0, c.answer(r)}; });
        // A fresh client and link for each case, so that the count of sent frames starts at zero.
        TestClient fresh;
        fresh.Attach(&scripted, &scripted);
        fresh.SetLinkActive(true);
        EXPECT_EQ(fresh.Exchange(3), c.expected);
        // One frame although three attempts were allowed: the Fetched stage leaves the retry loop.
        EXPECT_EQ(scripted.log().sent.size(), 1u);
    }
}

// Two programs on one relay: the hub hands every answer at the answer
// address to both, so a client sees the other's answers too.
struct ForeignCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    Bytes (*answer)(const Bytes& request);
};
// Each row differs from the request in just the procedure or just the sequence number. For a
// request numbered 100 the rows answer with 100 under another procedure, then 107, 99 and 101. The
// last row carries status 7, which would become the call's result if the status were looked at
// before the numbers.
const ForeignCase kForeignAnswers[] = {
    {"another procedure", [](const Bytes& r) { return Frame(ProcedureOf(r) + 1, SequenceOf(r), {0, 0}); }},
    {"another sequence number", [](const Bytes& r) { return Frame(ProcedureOf(r), SequenceOf(r) + 7, {0, 0}); }},
    {"late answer of the previous call",
     [](const Bytes& r) { return Frame(ProcedureOf(r), SequenceOf(r) - 1, {0, 0}); }},
    {"a status for another sequence number",
     [](const Bytes& r) { return Frame(ProcedureOf(r), SequenceOf(r) + 1, {0, 0}, 7); }},
};

TEST_F(RpcClientTest, AnswersToOtherRequestsArePassedOverAndTheCallWaitsForItsOwn)
{
    for (const ForeignCase& c : kForeignAnswers) {
        SCOPED_TRACE(c.name);
        // Two foreign frames stand ahead of the right answer, so the client has to pass over more
        // than one within a single attempt.
        ScriptedLink scripted([&](const Bytes& r) {
            LinkReply reply{0, AnswerTo(r, {0x42, 0x43})};
            reply.before = {c.answer(r), c.answer(r)};
            return reply;
        });
        TestClient fresh;
        fresh.Attach(&scripted, &scripted);
        fresh.SetLinkActive(true);
        Bytes answer;
        EXPECT_EQ(fresh.Exchange(3, &answer), rpc::kRpcOk);
        EXPECT_EQ(answer, (Bytes{0x42, 0x43}));
        // Passing over a foreign answer is not a retry; the request went out once.
        EXPECT_EQ(scripted.log().sent.size(), 1u);

        // Only foreign answers: every attempt waits out its time-out.
        scripted.set_responder([&](const Bytes& r) {
            // This reply has no answer of its own, only the foreign frame ahead of it. The client
            // passes it over, finds nothing more and waits for the rest of the time-out.
            LinkReply reply;
            reply.before = {c.answer(r)};
            return reply;
        });
        EXPECT_EQ(fresh.Exchange(3), rpc::kRpcTimeout);
        // One frame from the successful call above plus three attempts of this one.
        EXPECT_EQ(scripted.log().sent.size(), 4u);
    }
}

// Covers the second wait within one attempt: the foreign frame uses up the first wake-up, and the
// right answer, delivered by another thread, has to wake the same attempt again.
TEST(RpcClient, AnOwnAnswerAfterAForeignOneEndsTheWaitWhenItComes)
{
    std::mutex mutex;  // guards request
    Bytes request;
    // Tells the relay thread that a request has been stored and can be answered.
    vlk::Event sent(vlk::Event::Mode::AutoReset);
    ScriptedLink link([&](const Bytes& r) {
        {
            std::lock_guard lock(mutex);
            request = r;
        }
        // Set after the inner block has released the mutex, so the relay thread does not wake only
        // to block on it.
        sent.Set();
        LinkReply reply;
        reply.before = {Frame(ProcedureOf(r), SequenceOf(r) + 1, {0, 0})};
        return reply;
    });
    // The other thread answers later, as the relay does after another client's answer.
    std::thread relay([&] {
        // Bounded, so that the join below cannot hang if the client never transmits.
        if (!sent.WaitFor(std::chrono::seconds(20)))
            return;
        std::lock_guard lock(mutex);
        link.Deliver(AnswerTo(request, {0x55, 0x66}));
    });
    // A single attempt with a long time-out: success cannot come from a retry, and a slow machine
    // does not fail the test.
    TestClient client(rpc::RpcTiming{20000, 1});
    client.Attach(&link, &link);
    client.SetLinkActive(true);
    Bytes answer;
    const std::uint32_t result = client.Exchange(2, &answer);
    // Joined before the checks, because the thread uses the link, the mutex and the request, which
    // are locals of this test.
    relay.join();
    EXPECT_EQ(result, rpc::kRpcOk);
    EXPECT_EQ(answer, (Bytes{0x55, 0x66}));
}

TEST_F(RpcClientTest, HeaderOnlyAnswerGivesAnEmptyPayload)
{
    link.set_responder([](const Bytes& r) { return LinkReply{0, AnswerTo(r, {})}; });
    // Filled beforehand, so that an empty vector afterwards proves that the empty payload was
    // really handed over.
    Bytes answer{1, 2, 3};
    EXPECT_EQ(client.Exchange(1, &answer), rpc::kRpcOk);
    EXPECT_TRUE(answer.empty());
}

// The event is set but no frame can be fetched. This NoFrame stage is retried, and unlike a
// time-out it discards before the next attempt.
TEST_F(RpcClientTest, NotificationWithoutFrameDiscardsBeforeEachFurtherAttempt)
{
    link.set_responder([](const Bytes&) {
        LinkReply reply;
        reply.notify_only = true;
        return reply;
    });
    EXPECT_EQ(client.Exchange(1), rpc::kRpcNothingToTalk);
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(link.log().discards, 4);  // before the first attempt and after each of the three
}

TEST_F(RpcClientTest, TransmitErrorIsHandedOnAfterEveryAttempt)
{
    // 19 is what the link's Transmit returns. Send passes it through unchanged, and Attempt
    // returns without waiting for an answer.
    link.set_responder([](const Bytes&) { return LinkReply{19, std::nullopt}; });
    EXPECT_EQ(client.Exchange(1), 19u);
    EXPECT_EQ(sent().size(), 3u);
    // A failed transmission does not discard, so only the one before the first attempt is counted.
    EXPECT_EQ(link.log().discards, 1);
}

TEST_F(RpcClientTest, RecoversOnALaterAttempt)
{
    int transmissions = 0;
    link.set_responder([&](const Bytes& r) {
        // Silent for the first two transmissions and answering the third, which is the last one
        // that kShort allows.
        if (++transmissions < 3)
            return LinkReply{};
        return LinkReply{0, AnswerTo(r, {0x42})};
    });
    Bytes answer;
    EXPECT_EQ(client.Exchange(4, &answer), rpc::kRpcOk);
    // The errors of the two failed attempts leave no trace: only the last attempt's result counts.
    EXPECT_EQ(answer, Bytes{0x42});
    EXPECT_EQ(transmissions, 3);
}

TEST_F(RpcClientTest, InactiveLinkSendsNothing)
{
    // ObtainRequest does not test this flag when the link supplies a buffer; Send does, before it
    // writes the header or transmits.
    client.SetLinkActive(false);
    EXPECT_EQ(client.Exchange(1), rpc::kRpcLinkNotActive);
    EXPECT_TRUE(sent().empty());
}

TEST_F(RpcClientTest, NoRequestBufferIsSixWhileTheLinkIsActive)
{
    // With no buffer the call ends in ObtainRequest, and NoRequestError chooses the code from the
    // link flag. The two halves of this test take its two branches.
    link.refuse_allocation = true;
    EXPECT_EQ(client.Exchange(1), rpc::kRpcNothingToTalk);
    client.SetLinkActive(false);
    EXPECT_EQ(client.Exchange(1), rpc::kRpcLinkNotActive);
    EXPECT_TRUE(sent().empty());
}

// Nothing is attached here, so link_send_ is null and ObtainRequest fails before Call is reached,
// both for an ordinary procedure and for identification.
TEST(RpcClient, WithoutALinkEveryExchangeFails)
{
    TestClient client;
    client.SetLinkActive(true);
    EXPECT_EQ(client.Exchange(1), rpc::kRpcNothingToTalk);
    rpc_info info{};
    EXPECT_EQ(client.GetRpcInfo(&info), rpc::kRpcNothingToTalk);
    client.SetLinkActive(false);
    EXPECT_EQ(client.GetRpcInfo(&info), rpc::kRpcLinkNotActive);
}

TEST_F(RpcClientTest, UnregisteredOrOutOfRangeProceduresSendNothing)
{
    // A count of 4 makes 0 to 3 the valid numbers, and only 0 is registered at first.
    rpc::RpcClient sparse(4, kProgram, kVersion, kShort);
    EXPECT_EQ(sparse.RegisterProcedure(4, 20, 3), rpc::kRpcNothingToTalk);
    EXPECT_EQ(sparse.RegisterProcedure(0, 20, 3), rpc::kRpcNothingToTalk);  // already registered
    EXPECT_EQ(sparse.RegisterProcedure(2, 20, 3), rpc::kRpcOk);
    EXPECT_EQ(sparse.RegisterProcedure(2, 20, 3), rpc::kRpcNothingToTalk);
    sparse.Attach(&link, &link);
    // 1 is in range but unregistered, 4 is the first number past the range, and 0x0FFF is the
    // largest the header can carry.
    for (std::uint16_t procedure : {1, 4, 0x0FFF}) {
        SCOPED_TRACE(procedure);
        auto lock = sparse.LockCalls();
        std::uint32_t error = 0;
        // A buffer is available, so the refusal that follows comes from Call's check of the number
        // and not from a missing request.
        ASSERT_NE(sparse.ObtainRequest(2, error), nullptr);
        std::uint16_t length = 0;
        EXPECT_EQ(sparse.Call(procedure, length, error), nullptr);
        EXPECT_EQ(error, rpc::kRpcNothingToTalk);
    }
    EXPECT_TRUE(sent().empty());
}

// Each procedure counts on from the client's random start, across
// identifications: no answer of an earlier call carries a pending call's
// number, and two clients seldom share one.
TEST_F(RpcClientTest, EveryProcedureCountsOnFromTheClientsStartAcrossIdentifications)
{
    // The calls are interleaved on purpose: a counter shared by the procedures, or one restarted
    // by the identification, would give other offsets than those listed below.
    ASSERT_EQ(client.Exchange(1), rpc::kRpcOk);
    ASSERT_EQ(client.Exchange(1), rpc::kRpcOk);
    ASSERT_EQ(client.Exchange(2), rpc::kRpcOk);
    rpc_info info{};
    ASSERT_EQ(client.GetRpcInfo(&info), rpc::kRpcOk);
    ASSERT_EQ(client.Exchange(1), rpc::kRpcOk);
    ASSERT_EQ(client.Exchange(2), rpc::kRpcOk);
    ASSERT_EQ(client.Exchange(1), rpc::kRpcOk);

    // The first frame already carries the client's random start plus one, as Call increments
    // before it sends.
    const std::uint16_t start = SequenceOf(sent()[0]);
    std::vector<std::pair<std::uint16_t, int>> seen;
    // Offsets are taken modulo 65536: with a start of 0xFFFF the next number is 0, and the cast
    // turns the difference of -65535 into 1.
    for (const Bytes& frame : sent())
        seen.emplace_back(ProcedureOf(frame), static_cast<std::uint16_t>(SequenceOf(frame) - start));
    // Pairs of procedure and offset in sending order. Procedure 1 runs through 0 to 3, procedure 2
    // through 0 and 1, and identification starts at 0 like the others.
    const std::vector<std::pair<std::uint16_t, int>> expected{
        {1, 0}, {1, 1}, {2, 0}, {0, 0}, {1, 2}, {2, 1}, {1, 3}};
    EXPECT_EQ(seen, expected);

    // Another client starts elsewhere (a chance of 1 in 65536 that it does
    // not; one of three tries differs for sure but in 1 of 2^48).
    bool differs = false;
    for (int i = 0; i < 3 && !differs; ++i) {
        TestClient another;
        another.Attach(&link, &link);
        another.SetLinkActive(true);
        ASSERT_EQ(another.Exchange(1), rpc::kRpcOk);
        // This is the new client's first call, so its number compares directly with start, the
        // first number of the fixture's client.
        differs = SequenceOf(sent().back()) != start;
    }
    EXPECT_TRUE(differs);
}

TEST_F(RpcClientTest, SequenceNumberWrapsFromFFFFToZero)
{
    // These are 65536 calls, one for each possible number, so the wrap is crossed whatever the
    // random start. The extra call after the loop repeats the first frame's number.
    for (int call = 0; call <= 0xFFFF; ++call)
        ASSERT_EQ(client.Exchange(3), rpc::kRpcOk) << call;
    ASSERT_EQ(client.Exchange(3), rpc::kRpcOk);
    const std::uint16_t start = SequenceOf(sent()[0]);
    // Adding in a wide type and casting back gives the expected wrap: start 0xFFFE and call 3 make
    // 0x10001, which becomes 1.
    for (std::size_t call = 1; call < sent().size(); ++call)
        ASSERT_EQ(SequenceOf(sent()[call]), static_cast<std::uint16_t>(start + call)) << call;
}

TEST_F(RpcClientTest, StaleAnswerWaitingBeforeACallIsDiscarded)
{
    link.set_responder({});
    // All three attempts share one number, so the last frame sent serves to build an answer to any
    // of them.
    ASSERT_EQ(client.Exchange(1), rpc::kRpcTimeout);
    // The answer of the last attempt comes after the call gave up.
    link.Deliver(AnswerTo(sent().back(), {0x01}));

    link.set_responder(GoodServer);
    Bytes answer;
    EXPECT_EQ(client.Exchange(1, &answer), rpc::kRpcOk);
    // The late answer carried the single byte 0x01, so these two bytes can only come from the new
    // request.
    EXPECT_EQ(answer, (Bytes{0xAB, 0xCD}));
    // One step for the whole first call, although it sent three frames.
    EXPECT_EQ(SequenceOf(sent().back()), static_cast<std::uint16_t>(SequenceOf(sent()[0]) + 1));
}

struct ServerCheckCase {
    const char* name;
    std::uint16_t program;
    std::uint16_t version;
    std::uint32_t expected;
};

// Combines the fixture's connected client with the parameter, so each case starts with an
// unverified client.
class RpcServerCheck : public RpcClientTest, public ::testing::WithParamInterface<ServerCheckCase> {};

TEST_P(RpcServerCheck, ComparesProgramAndVersionAndVerifiesOnlyOnce)
{
    const ServerCheckCase& c = GetParam();
    // The three words that are carried but not compared are set to 0xFFFF, to show that they do
    // not affect the verdict.
    link.set_responder([&](const Bytes& r) {
        return LinkReply{0, AnswerTo(r, RpcInfoPayload(c.program, c.version, 0xFFFF, 0xFFFF, 0xFFFF))};
    });
    EXPECT_EQ(client.CheckServer(), c.expected);
    // The second check gives the same code either way: from the stored verification after a match,
    // from a new request after a mismatch.
    EXPECT_EQ(client.CheckServer(), c.expected);
    // A verified server is never asked again; an unverified one each time.
    EXPECT_EQ(sent().size(), c.expected == rpc::kRpcOk ? 1u : 2u);
}

// Each case differs from the expected server in the program, the version or both. The lambda makes
// the case name part of the test's name, so names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RpcServerCheck,
    ::testing::Values(ServerCheckCase{"expected", kProgram, kVersion, rpc::kRpcOk},
                      ServerCheckCase{"other_program", 21, kVersion, rpc::kRpcWrongServer},
                      ServerCheckCase{"other_version", kProgram, 2, rpc::kRpcWrongServer},
                      ServerCheckCase{"both_differ", 0, 0, rpc::kRpcWrongServer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RpcClientTest, FailedIdentificationIsRetriedByTheNextCheck)
{
    link.set_responder({});
    EXPECT_EQ(client.CheckServer(), rpc::kRpcTimeout);
    // The check spent all three attempts of procedure 0 and left the client unverified, which is
    // why the next check sends again.
    EXPECT_EQ(sent().size(), 3u);
    link.set_responder(GoodServer);
    EXPECT_EQ(client.CheckServer(), rpc::kRpcOk);
    EXPECT_TRUE(client.ServerVerified());
}

TEST_F(RpcClientTest, VerifiedClientNeverChecksAgainWhateverLaterCallsReturn)
{
    ASSERT_EQ(client.CheckServer(), rpc::kRpcOk);
    // The link falls silent after the verification, so a second identification would time out and
    // make the next check fail.
    link.set_responder({});
    EXPECT_EQ(client.Exchange(1), rpc::kRpcTimeout);
    EXPECT_EQ(client.CheckServer(), rpc::kRpcOk);
    EXPECT_EQ(sent().size(), 4u);  // one identification, three attempts of procedure 1
}

// Four threads share one client and one link. An exchange that did not hold the call lock from
// buffer to answer could overwrite another's request or take its frame, and would show up as a
// failure.
TEST(RpcClient, CallsFromSeveralThreadsAreSerialised)
{
    ScriptedLink link(GoodServer);
    TestClient client;
    client.Attach(&link, &link);
    client.SetLinkActive(true);
    std::vector<std::thread> threads;
    // Counted atomically by all the threads and compared once, after they have ended.
    std::atomic<int> failures{0};
    for (std::uint16_t procedure = 1; procedure <= 4; ++procedure) {
        // The procedure is captured by value, since the loop changes the variable while earlier
        // threads are still running.
        threads.emplace_back([&, procedure] {
            for (int i = 0; i < 200; ++i) {
                if (client.Exchange(procedure) != rpc::kRpcOk)
                    ++failures;
                // Checks fall at i = 0, 50, 100 and 150, outside the lock that Exchange takes and
                // releases, as CheckServer may lock the same mutex itself.
                if (i % 50 == 0 && client.CheckServer() != rpc::kRpcOk)
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(RpcResultText, NamesEachCode)
{
    // Covers the three ways to a text: a row of the table, a status up to 15 without a row (5 and
    // 15), and a larger number without one (1000).
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "success"},
        {1, "no answer"},
        {2, "not provided"},
        {3, "malformed answer"},
        {4, "wrong server"},
        {5, "device status 5"},
        {6, "nothing to talk through"},
        {8, "link not active"},
        {15, "device status 15"},
        {17, "frame hub not reachable"},
        {1000, "link error 1000"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(rpc::RpcResultText(code), text) << code;
}

// The user's sentence and the kind come from the same row as the name; a
// code without a row is named by its number and counts as an error.
TEST(RpcResultWords, EachCodeHasItsSentenceAndKind)
{
    using Kind = rpc::RpcResultKind;
    // Codes whose row has no sentence, such as 0, 2 and 6, are expected to give the bare name
    // without brackets; 5 and 1000 have no row and fall back to the numbered text.
    const struct {
        std::uint32_t code;
        const char* sentence;
        Kind kind;
    } cases[] = {
        {0, "success", Kind::Success},
        {1, "no relay answers (no answer)", Kind::NoAnswer},
        {2, "not provided", Kind::Error},
        {3, "the relay's answer does not fit the request (malformed answer)", Kind::Error},
        {4, "wrong program on the relay (wrong server)", Kind::Error},
        {5, "device status 5", Kind::Error},
        {6, "nothing to talk through", Kind::Error},
        {8, "the library has no link to the frame hub (link not active)", Kind::HubLinkBroken},
        {linkcore::kLinkNoBus, "no session bus (no session bus)", Kind::HubLinkBroken},
        {linkcore::kLinkHubUnreachable, "link to the hub lost (frame hub not reachable)", Kind::HubLinkBroken},
        {linkcore::kLinkRegistrationRefused, "link to the hub lost (frame hub refused the registration)",
         Kind::HubLinkBroken},
        {linkcore::kLinkFrameRefused, "link to the hub lost (frame hub refused the frame)", Kind::HubLinkBroken},
        {linkcore::kLinkNoRequest, "no request to send", Kind::Error},
        {linkcore::kLinkNotOpen, "link to the hub lost (link not open)", Kind::HubLinkBroken},
        {1000, "link error 1000", Kind::Error},
    };
    for (const auto& c : cases) {
        // Names the code in a failure message, since the loop makes the same two checks for every
        // row.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(rpc::RpcResultSentence(c.code), c.sentence);
        EXPECT_EQ(rpc::RpcResultKindOf(c.code), c.kind);
    }
}

}  // namespace
