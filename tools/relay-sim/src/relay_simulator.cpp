/*
 * Answers requests from the line through the RPC server and bends the answers as the fault modes
 * say. Fed bytes go through the codec to DeliverReceived, and the answer returns through the codec
 * to WriteFrameBytes and the line writer. The server must be told of wrong_program and status, so
 * modes change through SetFaultModes; the other modes are read from modes_ while a request is
 * handled. Control commands edit a FaultModes of the caller's, which counts once it is passed
 * there.
 */
#include "relay_simulator.h"

#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "rpc_basis/rpc_frame.h"

namespace relaysim {

namespace {

bool ParseSwitch(const std::string& word, bool& out)
{
    if (word == "on" || word == "1") {
        out = true;
        return true;
    }
    if (word == "off" || word == "0") {
        out = false;
        return true;
    }
    return false;
}

// Takes the word only when stol used all of it: "250ms" stops after 3 of 5 characters and is
// refused. A number out of range is refused but already stored in out.
bool ParseNumber(const std::string& word, long max, long& out)
{
    try {
        std::size_t used = 0;
        out = std::stol(word, &used);
        return used == word.size() && out >= 0 && out <= max;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool ApplyControlCommand(const std::string& line, FaultModes& modes)
{
    std::istringstream in(line);
    std::string name, value, rest;
    // Exactly two words make a command; "late 250 5" fails on the third.
    if (!(in >> name >> value) || (in >> rest))
        return false;
    FaultModes changed = modes;
    long number = 0;
    bool ok = false;
    if (name == "silent")
        ok = ParseSwitch(value, changed.silent);
    else if (name == "bad-checksum")
        ok = ParseSwitch(value, changed.bad_checksum);
    else if (name == "wrong-program")
        ok = ParseSwitch(value, changed.wrong_program);
    else if (name == "noise")
        ok = ParseSwitch(value, changed.noise);
    else if (name == "silent-after-write")
        ok = ParseSwitch(value, changed.silent_after_write);
    else if (name == "ignore-writes")
        ok = ParseSwitch(value, changed.ignore_writes);
    else if (name == "silent-writes")
        ok = ParseSwitch(value, changed.silent_writes);
    else if (name == "late" && (ok = ParseNumber(value, 60000, number)))
        changed.late = std::chrono::milliseconds(number);
    else if (name == "late-once" && (ok = ParseNumber(value, 60000, number)))
        changed.late_once = std::chrono::milliseconds(number);
    else if (name == "status" && (ok = ParseNumber(value, 15, number)))
        changed.status = static_cast<std::uint8_t>(number);
    if (ok)
        modes = changed;
    return ok;
}

CRelaySimulator::CRelaySimulator(const zek::ZekVariant& variant, LineWriter writer)
    : server_(variant), writer_(std::move(writer))
{
}

void CRelaySimulator::SetFaultModes(const FaultModes& modes)
{
    modes_ = modes;
    const zek::ZekVariant& variant = server_.variant();
    // The server builds the answers, so these two faults are pushed into it; with the mode off,
    // the variant's own program number goes back.
    server_.SetProgram(modes.wrong_program ? kWrongProgram : variant.program_number, variant.program_version);
    server_.SetStatusFault(modes.status, modes.status != 0 ? zek::StatusFaultScope::AllButIdentification
                                                           : zek::StatusFaultScope::None);
}

void CRelaySimulator::Feed(std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes)
        codec_.FeedByte(b);
}

void CRelaySimulator::DeliverReceived(const framequeue::FrameBlock& request)
{
    const bool has_header = request.length >= rpc::kRpcHeaderSize;
    const std::uint16_t procedure = has_header ? rpc::ReadRpcHeader(request.data.data()).function_index : 0;
    // Called before a fault can drop the request, so silent modes still report it. A frame too
    // short for a header is not reported, yet goes on to the server.
    if (has_header && on_request_)
        on_request_(procedure);
    if (modes_.silent)
        return;
    const std::span<const std::uint8_t> frame(request.data.data(), request.length);
    // Returning before Answer keeps the write from the server, so the block stays.
    if (modes_.silent_writes && has_header && procedure == zek::kProcWriteParameter)
        return;
    // A copy from before Answer, which may change the block; ignore_writes puts it back while the
    // answer still goes out.
    const auto kept = server_.parameter_block();
    const auto answer = server_.Answer(frame);
    if (modes_.ignore_writes)
        server_.SetParameterBlock(kept);
    if (!answer || answer->size() > uartgate::kMaxSendLength)
        return;
    if (modes_.late.count() > 0)
        std::this_thread::sleep_for(modes_.late);
    // The delays add up: late 250 and late-once 1000 hold the next answer for 1250 ms, later ones
    // for 250. The exchange spends the single delay.
    if (modes_.late_once.count() > 0)
        std::this_thread::sleep_for(std::exchange(modes_.late_once, std::chrono::milliseconds{0}));

    // A written block is kept before the relay acknowledges it.
    const rpc::RpcHeader header = rpc::ReadRpcHeader(answer->data());
    // Judged by the answer, so a refused write neither reaches the observer nor triggers
    // silent_after_write.
    const bool written = header.function_index == zek::kProcWriteParameter && header.function_error_code == 0;
    if (written && on_write_)
        on_write_(server_.parameter_block());
    // A relay that stores the set and then falls silent, as one whose line
    // breaks between the write and its read-back.
    if (written && modes_.silent_after_write)
        modes_.silent = true;

    // A silence set just above starts with the next request, as modes_.silent is tested on entry;
    // this answer still goes out.
    framequeue::FrameBlock block;
    block.address = request.address + 1;
    block.length = static_cast<std::uint32_t>(answer->size());
    std::copy(answer->begin(), answer->end(), block.data.begin());
    if (!codec_.SendBlock(block))
        return;
    ++answers_;
}

bool CRelaySimulator::WriteFrameBytes(std::span<const std::uint8_t> bytes)
{
    // The junk is a write of its own; if it fails, the answer is not tried.
    if (modes_.noise && !writer_(kNoise))
        return false;
    if (!modes_.bad_checksum)
        return writer_(bytes);
    // The byte before the final 0x4B is the checksum's high byte, which is
    // never 0x6A and so never stuffed; flipping its lowest bit keeps it so.
    std::vector<std::uint8_t> damaged(bytes.begin(), bytes.end());
    damaged[damaged.size() - 2] ^= 0x01;
    return writer_(damaged);
}

}  // namespace relaysim
