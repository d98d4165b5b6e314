// relay-sim on any bytes from the line: every frame it writes back decodes
// to one block, the answer to a request frame that the bytes carried, in
// order: at the request's address + 1, with the request's procedure and
// sequence number. A control command that is not understood changes no
// fault mode.
//
// Input: byte 0 bit 0 picks the program (21 or 24); the bytes up to the
// first LF after it are a control command; the rest comes from the line.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_checks.h"
#include "relay_simulator.h"
#include "rpc_basis/rpc_frame.h"
#include "rpc_zek/zek_variant.h"
#include "uartgate/line_codec.h"

namespace fuzzcheck {

namespace {

// Keeps the blocks that a line decoder delivers.
class Blocks final : public uartgate::CLineSink {
public:
    void DeliverReceived(const framequeue::FrameBlock& block) override { blocks.push_back(block); }
    bool WriteFrameBytes(std::span<const std::uint8_t>) override { return true; }
    std::vector<framequeue::FrameBlock> blocks;
};

bool AnswerOf(const framequeue::FrameBlock& answer, const framequeue::FrameBlock& request)
{
    if (answer.address != ((request.address + 1) & 0xFFFF) || answer.length < rpc::kRpcHeaderSize ||
        request.length < rpc::kRpcHeaderSize)
        return false;
    const rpc::RpcHeader asked = rpc::ReadRpcHeader(request.data.data());
    const rpc::RpcHeader told = rpc::ReadRpcHeader(answer.data.data());
    return asked.function_index == told.function_index && asked.call_count == told.call_count;
}

std::string CheckControl(const std::string& command)
{
    relaysim::FaultModes modes;
    modes.late = std::chrono::milliseconds(7);
    const relaysim::FaultModes before = modes;
    if (relaysim::ApplyControlCommand(command, modes))
        return {};
    const bool same = modes.silent == before.silent && modes.bad_checksum == before.bad_checksum &&
                      modes.wrong_program == before.wrong_program && modes.noise == before.noise &&
                      modes.late == before.late && modes.status == before.status;
    return same ? std::string() : "a command that was not understood changed a fault mode";
}

}  // namespace

std::string CheckRelayRequests(Input input)
{
    if (input.empty())
        return {};
    const zek::ZekVariant& variant = (input[0] & 1) ? zek::kCallwire32 : zek::kCallwire8;
    const Input rest = input.subspan(1);
    const auto line_end = std::find(rest.begin(), rest.end(), std::uint8_t{'\n'});
    if (std::string fault = CheckControl(std::string(rest.begin(), line_end)); !fault.empty())
        return fault;
    const Input line = line_end == rest.end() ? Input() : rest.subspan(line_end - rest.begin() + 1);

    Blocks requests;
    uartgate::CLineCodec reference(&requests);
    for (const std::uint8_t b : line)
        reference.FeedByte(b);

    Blocks answers;
    uartgate::CLineCodec answer_decoder(&answers);
    std::size_t frames = 0;
    relaysim::CRelaySimulator relay(variant, [&](std::span<const std::uint8_t> bytes) {
        ++frames;
        for (const std::uint8_t b : bytes)
            answer_decoder.FeedByte(b);
        return true;
    });
    relay.Feed(line);
    if (answers.blocks.size() != frames || relay.answers() != frames)
        return "a frame written back does not decode to one block";
    auto request = requests.blocks.begin();
    for (const framequeue::FrameBlock& answer : answers.blocks) {
        request = std::find_if(request, requests.blocks.end(),
                               [&](const framequeue::FrameBlock& r) { return AnswerOf(answer, r); });
        if (request == requests.blocks.end())
            return "an answer answers no request the line carried";
        ++request;
    }
    return {};
}

}  // namespace fuzzcheck
