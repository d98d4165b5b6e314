// The simulated relay in-process: addressing, answers through the relay's
// RPC server, every fault mode, control commands, the command line and the
// time bytes take on the wire, and the pause seen before each frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay_simulator.h"
#include "rpc_basis/rpc_frame.h"
#include "rpc_request.h"
#include "rpc_basis/rpc_info.h"
#include "pause_meter.h"
#include "sim_options.h"
#include "uartgate/line_codec.h"
#include "wire_pacer.h"

namespace relaysim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Request;
using namespace std::chrono_literals;

// Decodes what the simulator writes to the line.
class LineEnd : public uartgate::CLineSink {
public:
    // Decoded frames pile up here in the order they complete; nothing removes them, so a test that
    // looks at frame 0 of a later exchange has to clear the list first.
    void DeliverReceived(const framequeue::FrameBlock& block) override { frames.push_back(block); }
    // Reports success for any bytes, so an encoder writing here has no line failure to handle and
    // SendBlock can be asserted.
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override
    {
        wire.insert(wire.end(), bytes.begin(), bytes.end());
        return true;
    }
    // A block's data buffer can be longer than its content, so the copy stops at length; comparing
    // the whole buffer would also compare bytes that were not sent. The index must be below
    // frames.size().
    Bytes Payload(std::size_t i) const
    {
        return Bytes(frames[i].data.begin(), frames[i].data.begin() + frames[i].length);
    }

    Bytes wire;  // the requests this end encodes
    std::vector<framequeue::FrameBlock> frames;
};

class RelaySimulatorTest : public ::testing::Test {
protected:
    // The lambda stands in for the serial line and records what the simulator sends. Because sim_
    // is declared before written_, the lambda may run only once the fixture is built, which holds
    // as long as bytes reach the simulator through Exchange alone.
    RelaySimulatorTest()
        : sim_(zek::kCallwire32, [this](std::span<const std::uint8_t> bytes) {
              written_.insert(written_.end(), bytes.begin(), bytes.end());
              return true;
          })
    {
    }

    // Sends one request frame at the address and decodes what came back.
    void Exchange(std::int32_t address, const Bytes& rpc_frame)
    {
        // The request takes the same route as on a real line: a frame block is encoded to line
        // bytes, fed to the simulator, and the bytes it wrote are decoded again. rpc_frame must
        // fit the block's data buffer, since the copy does not check.
        framequeue::FrameBlock block;
        block.address = address;
        block.length = static_cast<std::uint32_t>(rpc_frame.size());
        std::copy(rpc_frame.begin(), rpc_frame.end(), block.data.begin());
        // A sink of its own keeps the request's bytes apart from the answers collected in
        // answers_.
        LineEnd encoder;
        uartgate::CLineCodec to_relay(&encoder);
        // A failed assertion here leaves Exchange but not the test that called it, so the checks
        // after the call still run.
        ASSERT_TRUE(to_relay.SendBlock(block));
        // Drops the bytes of the previous exchange, so written_ shows this answer alone. The
        // decoded frames in answers_ are left to the test, which lets a test count answers over
        // several exchanges.
        written_.clear();
        // written_ is read as soon as Feed returns, so the simulator has to write its answer, a
        // delayed one included, before it returns.
        sim_.Feed(encoder.wire);
        // A new decoder for each exchange starts without leftovers, so a damaged frame from one
        // fault case cannot disturb the decoding of the next.
        uartgate::CLineCodec from_relay(&answers_);
        for (const std::uint8_t b : written_)
            from_relay.FeedByte(b);
    }

    CRelaySimulator sim_;
    Bytes written_;
    LineEnd answers_;
};

TEST_F(RelaySimulatorTest, AnswersAtTheNextAddressWithTheServersAnswer)
{
    // The addresses cover a small value, one whose low byte is zero (0x0200) and 0xFFFE, whose
    // answer comes at 0xFFFF, the largest value that fits 16 bits.
    for (const std::int32_t address : {100, 0x0200, 0xFFFE}) {
        SCOPED_TRACE(address);
        answers_.frames.clear();
        Exchange(address, Request(zek::kProcIdentify, 7, {0}));
        ASSERT_EQ(answers_.frames.size(), 1u);
        EXPECT_EQ(answers_.frames[0].address, address + 1);
        const Bytes answer = answers_.Payload(0);
        // The size is asserted before the header and bytes 6 and 7 are read, so a short answer
        // ends the test instead of being read past its end.
        ASSERT_EQ(answer.size(), rpc::kRpcHeaderSize + sizeof(rpc_info));
        const rpc::RpcHeader header = rpc::ReadRpcHeader(answer.data());
        EXPECT_EQ(header.function_index, zek::kProcIdentify);
        EXPECT_EQ(header.function_error_code, 0);
        EXPECT_EQ(header.call_count, 7);
        // The number comes low byte first: 0x18 and 0x00 give 24.
        EXPECT_EQ(answer[6] | (answer[7] << 8), 24);  // program number
    }
    // The simulator lives through the whole loop, so its counter has grown by one for each of the
    // three addresses.
    EXPECT_EQ(sim_.answers(), 3u);
}

TEST_F(RelaySimulatorTest, FaultModes)
{
    // Each variable gets one fault and keeps the defaults elsewhere, so a failing case points at a
    // single mode.
    FaultModes silent, bad, wrong, status, noise, late;
    silent.silent = true;
    bad.bad_checksum = true;
    wrong.wrong_program = true;
    status.status = 5;
    noise.noise = true;
    late.late = 20ms;
    // The answered column means that a valid frame was decoded, not that bytes were written: the
    // bad-checksum case has bytes on the wire and still counts as unanswered. The program column
    // is ignored when the procedure is not 0, hence the 0 in the status case.
    const struct {
        const char* name;
        FaultModes modes;
        std::uint16_t procedure;
        bool answered;
        std::uint8_t status;
        std::uint16_t program;  // checked for procedure 0
    } cases[] = {
        {"none", {}, 0, true, 0, 24},
        {"silent", silent, 0, false, 0, 0},
        {"bad checksum", bad, 0, false, 0, 0},
        {"wrong program", wrong, 0, true, 0, kWrongProgram},
        {"status on a read", status, 1, true, 5, 0},
        {"status spares the identification", status, 0, true, 0, 24},
        {"noise", noise, 0, true, 0, 24},
        {"late", late, 0, true, 0, 24},
    };
    // All cases share one simulator. SetFaultModes replaces the whole set, so the fault of one
    // case is gone in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.SetFaultModes(c.modes);
        answers_.frames.clear();
        // The payload differs by procedure: one byte for procedure 0, two for the read.
        const Bytes payload = c.procedure == 0 ? Bytes{0} : Bytes{0, 0};
        Exchange(100, Request(c.procedure, 1, payload));
        ASSERT_EQ(answers_.frames.size(), c.answered ? 1u : 0u);
        // Silence is the one mode that leaves the wire empty. With a bad checksum the simulator
        // does write, and it is the decoder that drops the frame.
        EXPECT_EQ(written_.empty(), c.modes.silent);
        // The noise comes ahead of the frame, and the count checked above shows that the decoder
        // still finds the frame behind it. That answer also means written_ is not empty when it is
        // compared.
        if (c.modes.noise) {
            EXPECT_TRUE(std::equal(kNoise.begin(), kNoise.end(), written_.begin()));
        }
        // Without a decoded frame, Payload(0) would read past the end of the list.
        if (!c.answered)
            continue;
        const Bytes answer = answers_.Payload(0);
        EXPECT_EQ(rpc::ReadRpcHeader(answer.data()).function_error_code, c.status);
        if (c.procedure == 0) {
            EXPECT_EQ(answer[6] | (answer[7] << 8), c.program);
        }
    }
    // A late-once delay holds back the next answer only.
    FaultModes once;
    // Unlike late, this delay is used up: the simulator sets it back to 0 ms once the answer has
    // gone out, which the check on fault_modes() below shows.
    once.late_once = 100ms;
    sim_.SetFaultModes(once);
    answers_.frames.clear();
    Exchange(100, Request(0, 2, {0}));
    ASSERT_EQ(answers_.frames.size(), 1u);
    EXPECT_EQ(sim_.fault_modes().late_once, 0ms) << "spent on this answer";

    // Back to normal: the relay recovers at once.
    sim_.SetFaultModes({});
    answers_.frames.clear();
    Exchange(100, Request(0, 2, {0}));
    EXPECT_EQ(answers_.frames.size(), 1u);
}

TEST_F(RelaySimulatorTest, ParameterWriteIsKeptAndReported)
{
    // An empty optional tells an observer that was not called from one that was handed a block of
    // zeros.
    std::optional<zek::CZekRpcServer::DeviceBlock> reported;
    sim_.SetWriteObserver([&](const auto& block) { reported = block; });
    // The bytes run from 0x10 to 0x1F with no value twice, so a shifted or swapped byte shows up
    // in the comparison.
    Bytes image(16);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(0x10 + i);
    Exchange(100, Request(zek::kProcWriteParameter, 3, image));
    ASSERT_EQ(answers_.frames.size(), 1u);
    ASSERT_TRUE(reported.has_value());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), reported->begin()));

    // Without this the read's answer would be frame 1, and Payload(0) would return the answer to
    // the write.
    answers_.frames.clear();
    Exchange(100, Request(zek::kProcReadParameter, 4, {0, 0}));
    ASSERT_EQ(answers_.frames.size(), 1u);
    const Bytes answer = answers_.Payload(0);
    // What follows the header in the read's answer equals the written image, so the simulated
    // relay stored the block as well as reporting it.
    EXPECT_EQ(Bytes(answer.begin() + rpc::kRpcHeaderSize, answer.end()), image);
}

// Every request frame is told, answered or not: what counts the exchanges on the line.
TEST_F(RelaySimulatorTest, EveryRequestIsToldWithItsProcedureAnsweredOrNot)
{
    std::vector<std::uint16_t> told;
    sim_.SetRequestObserver([&](std::uint16_t procedure) { told.push_back(procedure); });
    FaultModes silent;
    silent.silent = true;
    // A second way to stay quiet, tried with the write below; it shows that the observer hears of
    // a write that gets no answer.
    FaultModes silent_writes;
    silent_writes.silent_writes = true;
    Exchange(100, Request(zek::kProcReadDeviceInfo, 1, {0, 0}));
    sim_.SetFaultModes(silent);
    Exchange(100, Request(zek::kProcReadTripValues, 2, {0, 0}));
    // Replaces the modes, so full silence is over and the missing answer to the next request is
    // due to silent_writes alone.
    sim_.SetFaultModes(silent_writes);
    Exchange(100, Request(zek::kProcWriteParameter, 3, Bytes(16)));
    Exchange(100, Bytes{0x01});  // too short for a header: no procedure to tell
    // The frames were not cleared between the four exchanges, so this is their total: the
    // device-info read, sent before a fault was set, is the one that got an answer.
    EXPECT_EQ(answers_.frames.size(), 1u);
    EXPECT_EQ(told, (std::vector<std::uint16_t>{zek::kProcReadDeviceInfo, zek::kProcReadTripValues,
                                                zek::kProcWriteParameter}));
}

TEST(RelaySimControl, Commands)
{
    // The lines test both sides of each limit: status 15 passes and 16 does not, negative delays
    // are refused, and so are an unknown word, an extra word and an empty line.
    const struct {
        const char* line;
        bool accepted;
    } cases[] = {
        {"silent on", true}, {"bad-checksum 1", true}, {"wrong-program on", true}, {"noise on", true},
        {"ignore-writes on", true}, {"silent-writes on", true},
        {"late 250", true},  {"status 15", true},      {"status 16", false},       {"late -1", false},
        {"late-once 4000", true}, {"late-once -1", false},
        {"silent maybe", false}, {"silent on now", false}, {"bogus on", false},    {"", false},
        {"silent-after-write on", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FaultModes modes;
        EXPECT_EQ(ApplyControlCommand(c.line, modes), c.accepted);
    }
    // From here one FaultModes takes several commands in a row, which shows that each command
    // changes its own field and leaves the others as they were.
    FaultModes modes;
    ASSERT_TRUE(ApplyControlCommand("late 250", modes));
    ASSERT_TRUE(ApplyControlCommand("status 3", modes));
    ASSERT_TRUE(ApplyControlCommand("silent on", modes));
    EXPECT_EQ(modes.late, 250ms);
    EXPECT_EQ(modes.status, 3);
    EXPECT_TRUE(modes.silent);
    ASSERT_TRUE(ApplyControlCommand("silent off", modes));
    EXPECT_FALSE(modes.silent);
    // A refused command must not touch the modes: the status stays at the 3 set above.
    EXPECT_FALSE(ApplyControlCommand("status 99", modes));
    EXPECT_EQ(modes.status, 3);
}

TEST(RelaySimOptions, CommandLine)
{
    // Builds an argv as main would get it. The words are taken by value because argv needs
    // writable characters, and the program name goes in first because the pointers would not
    // survive a later insert. No null pointer ends the array, so the count passed along is its
    // only bound.
    auto parse = [](std::vector<std::string> args, SimOptions& options, std::string& error) {
        args.insert(args.begin(), "relay-sim");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    };
    // A block needs 32 hex digits (16 bytes) and a trip record 20 (10 bytes). 65536 is the first
    // device version that no longer fits 16 bits. An option that ends the line without its value
    // is refused.
    const struct {
        std::vector<std::string> args;
        bool accepted;
    } cases[] = {
        {{}, true},
        {{"--program", "21", "--hardware", "4"}, true},
        {{"--program", "22"}, false},
        {{"--program", "21", "--hardware", "6"}, false},  // no program-21 label for it
        {{"--program", "21", "--hardware", "6", "--label", "own"}, true},
        {{"--block", "000102030405060708090a0b0c0d0e0f"}, true},
        {{"--block", "0001"}, false},
        {{"--trip", "00112233445566778899"}, true},
        {{"--trip", "0011223344556677889g"}, false},
        {{"--status", "16"}, false},
        {{"--late"}, false},
        {{"--silent", "--noise", "--late", "5", "--hangup-after", "3"}, true},
        {{"--hangup-after", "0"}, false},
        {{"--baud", "19200"}, true},
        {{"--baud", "1200", "--device", "/dev/null"}, true},
        {{"--baud", "19201"}, false},  // no line runs at it
        {{"--baud", "0"}, false},
        {{"--baud"}, false},
        {{"--frobnicate"}, false},
        {{"--device-version", "7"}, true},
        {{"--device-version", "65536"}, false},
        {{"--device-version"}, false},
        {{"--requests", "requests.log"}, true},
        {{"--requests"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Fresh options for each case, so values from an earlier command line cannot make a later
        // one pass or fail.
        SimOptions options;
        std::string error;
        EXPECT_EQ(parse(c.args, options, error), c.accepted) << error;
    }

    SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--program", "21", "--block", "000102030405060708090a0b0c0d0e0f", "--silent"}, options, error));
    // No --hardware was given, so this is the default type that goes with program 21.
    EXPECT_EQ(options.hardware, 3);
    ASSERT_TRUE(options.block.has_value());
    // Index 15 holds the last pair of digits, so the text was read to its end and in order.
    EXPECT_EQ((*options.block)[15], 0x0f);
    EXPECT_TRUE(options.faults.silent);
    // The label made for a hardware type has to read back as the same type: 4 to label to 4.
    EXPECT_EQ(zek::HardwareTypeFromLabel(std::span(LabelForHardware(4).data(), LabelForHardware(4).size())), 4);
}

TEST(WirePacer, EachBlockEndsOneByteTimePerByteAfterTheLineIsFree)
{
    using namespace std::chrono;
    using Clock = CWirePacer::Clock;
    // Times are handed to the pacer as arguments, so the test computes with offsets from t0 and
    // does not wait.
    const Clock::time_point t0 = Clock::now();
    // A byte takes ten bit times: 10 / 19200 s is 520833 ns. In the queued case 16 bytes at 9600
    // Bd end at 16.67 ms; the 15 bytes handed over at 1 ms wait for that and add 15.625 ms, ending
    // at 32291666 ns. After the idle line, 2 bytes start at 50 ms and add 2.083 ms.
    const struct {
        const char* name;
        std::uint32_t baud;
        std::vector<std::pair<nanoseconds, std::size_t>> blocks;  // handed over at t0 + first, bytes
        std::vector<nanoseconds> through;                          // each block's end, from t0
    } cases[] = {
        {"one byte at 19200 Bd", 19200, {{0ns, 1}}, {520833ns}},
        // From the count in one step, not 23 rounded byte times (11979159 ns).
        {"an answer image at 19200 Bd", 19200, {{0ns, 23}}, {11979166ns}},
        // Handed over while the line is busy: it starts when the line is free.
        {"queued behind a block", 9600, {{0ns, 16}, {1ms, 15}}, {16666666ns, 32291666ns}},
        // After an idle line it starts when it is handed over.
        {"after an idle line", 9600, {{0ns, 1}, {50ms, 2}}, {1041666ns, 52083333ns}},
        {"no speed: at once", 0, {{0ns, 1000}, {5ms, 10}}, {0ns, 5ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pacer remembers until when the line is busy, so each case needs its own, and the
        // blocks of a case must go through it in order.
        CWirePacer pacer(c.baud);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const auto [at, bytes] = c.blocks[i];
            EXPECT_EQ(pacer.Through(bytes, t0 + at) - t0, c.through[i]) << "block " << i;
        }
    }
}

struct PauseCase {
    const char* name;
    std::vector<std::pair<std::chrono::milliseconds, Bytes>> reads;  // when each read came, and its bytes
    std::vector<std::chrono::milliseconds> gaps;
};

TEST(PauseMeter, MeasuresFromTheLastPreambleByteToTheFrameStart)
{
    // The meter takes a run of zeros followed by the pair 0x6A 0x6A as a preamble and a frame
    // start. The frame holds two zeros and a lone 0x6A further in, to show that these do not count
    // as either.
    const Bytes preamble(16, 0x00);
    const Bytes frame{0x6A, 0x6A, 0x02, 0x00, 0x64, 0x00, 0x00, 0x6A, 0x4B};
    // Each gap is the time of the read with the first start byte minus that of the read with the
    // last preamble byte. In pieces: 60 - 3 = 57 ms. With the start pair split, the first 0x6A at
    // 55 ms counts, not the second at 56 ms. Frames without a preamble yield no gap at all.
    const PauseCase cases[] = {
        {"preamble, pause, frame", {{0ms, preamble}, {52ms, frame}}, {52ms}},
        {"preamble in pieces", {{0ms, Bytes(10, 0)}, {3ms, Bytes(6, 0)}, {60ms, frame}}, {57ms}},
        {"frame in the preamble's read: no pause", {{0ms, [&] {
                                                         // Joins preamble and frame into one read; both then
                                                         // carry the same time, so the gap is 0 ms, but it is
                                                         // still reported.
                                                         Bytes b = preamble;
                                                         b.insert(b.end(), frame.begin(), frame.end());
                                                         return b;
                                                     }()}},
         {0ms}},
        {"a zero and a start byte inside a frame count not", {{0ms, frame}, {5ms, frame}}, {}},
        {"the start pair split across reads", {{0ms, preamble}, {55ms, {0x6A}}, {56ms, {0x6A, 0x02}}}, {55ms}},
        {"two exchanges", {{0ms, preamble}, {51ms, frame}, {80ms, preamble}, {131ms, frame}}, {51ms, 51ms}},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The meter carries its state from read to read, which the split cases rely on, so it is
        // shared within a case and new for the next.
        CPauseMeter meter;
        std::vector<std::chrono::milliseconds> gaps;
        const auto t0 = CPauseMeter::Clock::now();
        for (const auto& [at, bytes] : c.reads)
            meter.Feed(bytes, t0 + at, [&](CPauseMeter::Clock::duration gap) {
                // The cast cuts off fractions, but the reads are whole milliseconds apart, so
                // nothing is lost.
                gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(gap));
            });
        EXPECT_EQ(gaps, c.gaps);
    }
}

}  // namespace
}  // namespace relaysim
