/*
 * Runs request and answer exchanges over an attached pair of link sides, one at a time under a
 * call lock. A caller locks, obtains a request buffer, fills in its payload and hands over to
 * Call, which stamps the header, transmits, and waits for the answer bearing the same procedure
 * and sequence number. Timed-out or unsent attempts are repeated with the same number until the
 * attempts run out. The payload handed back points into the link's frame, so the lock must be held
 * until it has been read.
 */
#include "rpc_basis/rpc_client.h"

#include <chrono>
#include <new>
#include <random>

#include "rpc_basis/rpc_frame.h"

static_assert(sizeof(rpc_info) == 10, "rpc_info is the 10-byte answer of procedure 0");

namespace rpc {

namespace {

constexpr std::uint16_t kIdentification = 0;
constexpr std::uint16_t kIdentificationRequestLength = 1;
// A random sequence number for a new client.
std::uint16_t RandomCallCount()
{
    // The cast keeps the low 16 bits, the width of the header's sequence field.
    return static_cast<std::uint16_t>(std::random_device{}());
}

}  // namespace

RpcClient::RpcClient(std::uint16_t procedure_count, std::uint16_t expected_program,
                     std::uint16_t expected_version, RpcTiming identification)
    : procedure_count_(procedure_count),
      first_call_count_(RandomCallCount()),
      procedures_(procedure_count),
      expected_program_(expected_program),
      expected_version_(expected_version)
{
    // Procedure 0 is taken here, so a later registration of that number is refused as a duplicate.
    RegisterProcedure(kIdentification, identification.timeout_ms, identification.attempts);
}

RpcClient::~RpcClient() = default;

void RpcClient::AnswerArrived()
{
    // Only wakes the waiting call; the frame itself is fetched in Receive, on the caller's thread.
    answer_event_.Set();
}

void RpcClient::Attach(CLinkSend* send, CLinkReceive* receive)
{
    link_send_ = send;
    link_receive_ = receive;
    if (receive)
        receive->notification_target.store(this);
}

std::uint32_t RpcClient::RegisterProcedure(std::uint16_t number, std::uint16_t timeout_ms,
                                           std::uint16_t attempts)
{
    // The range test must come first, because the second test indexes procedures_ with the number.
    if (number >= procedure_count_ || procedures_[number])
        return kRpcNothingToTalk;
    // Call increments before sending, so the first request carries first_call_count_ + 1.
    auto* entry = new (std::nothrow) RpcProcedureEntry{first_call_count_, timeout_ms, attempts};
    if (!entry)
        return kRpcNothingToTalk;
    procedures_[number].reset(entry);
    return kRpcOk;
}

std::uint32_t RpcClient::NoRequestError() const
{
    // An inactive link takes precedence over a missing buffer as the reported cause.
    return LinkActive() ? kRpcNothingToTalk : kRpcLinkNotActive;
}

std::uint8_t* RpcClient::ObtainRequest(std::uint16_t payload_length, std::uint32_t& error)
{
    // Forgets the previous buffer first, so that a refused length or allocation cannot leave an
    // old frame for Send.
    request_ = nullptr;
    // Added in a wider type than u16: a payload of 0xFFFE gives 65538 and is refused below, where
    // 16 bits would wrap to 2. The longest payload is 65531 bytes.
    const unsigned frame_length = payload_length + kRpcHeaderSize;
    if (link_send_ && frame_length <= 0xFFFF)
        request_ = link_send_->AllocateRequest(static_cast<std::uint16_t>(frame_length));
    if (!request_) {
        error = NoRequestError();
        return nullptr;
    }
    error = kRpcOk;
    return request_ + kRpcHeaderSize;
}

std::uint32_t RpcClient::Send(const RpcProcedureEntry& entry, std::uint16_t procedure)
{
    if (!LinkActive())
        return kRpcLinkNotActive;
    if (!link_send_ || !request_)
        return kRpcNothingToTalk;
    // The header is written again for each attempt, always with the entry's current number.
    WriteRpcHeader(request_, RpcHeader{procedure, 0, entry.call_count});
    return link_send_->Transmit();
}

// The stage steers the callers: Foreign keeps Attempt waiting, Fetched ends the call, NoFrame and
// the failures leave room for another attempt.
RpcClient::AttemptResult RpcClient::Receive(const RpcProcedureEntry& entry, std::uint16_t procedure)
{
    std::uint16_t length = 0;
    const std::uint8_t* frame = link_receive_ ? link_receive_->FetchAnswer(length) : nullptr;
    if (!frame)
        return {AttemptStage::NoFrame, kRpcNothingToTalk};
    // A frame too short for its header has no procedure or sequence to check.
    if (length < kRpcHeaderSize)
        return {AttemptStage::Fetched, kRpcMalformedAnswer};
    const RpcHeader header = ReadRpcHeader(frame);
    // Another client's answer (or a late one of an earlier call), status or not.
    if (header.function_index != procedure || header.call_count != entry.call_count)
        return {AttemptStage::Foreign, kRpcMalformedAnswer};
    if (header.function_error_code != 0)
        return {AttemptStage::Fetched, header.function_error_code};
    // A header-only answer is a success with length 0 and a payload pointer that is still not
    // null.
    return {AttemptStage::Fetched, kRpcOk, frame + kRpcHeaderSize,
            static_cast<std::uint16_t>(length - kRpcHeaderSize)};
}

RpcClient::AttemptResult RpcClient::Attempt(const RpcProcedureEntry& entry, std::uint16_t procedure)
{
    // Must precede the transmission: a reset after it could erase the wake-up of a quick answer.
    answer_event_.Reset();
    // The moment this attempt gives up: after it the request must not reach
    // the line, or a call reported as failed could still take effect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(entry.timeout_ms);
    if (link_send_)
        link_send_->SetDeadline(
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count());
    if (const std::uint32_t error = Send(entry, procedure); error != kRpcOk)
        return {AttemptStage::SendFailed, error};
    bool woken = WaitForAnswer(deadline);
    bool passed_over = false;
    // One wake-up may stand for several answers, so frames are fetched until one belongs to this
    // call. Once foreign frames have used up the wake-up, an empty fetch means waiting again, up
    // to the same deadline. An empty fetch without any foreign frame goes back to Call.
    while (woken) {
        const AttemptResult result = Receive(entry, procedure);
        if (result.stage == AttemptStage::Foreign) {
            passed_over = true;  // the next answer may be waiting already
            continue;
        }
        if (result.stage != AttemptStage::NoFrame || !passed_over)
            return result;
        woken = WaitForAnswer(deadline);
    }
    return {AttemptStage::TimedOut, kRpcTimeout};
}

bool RpcClient::WaitForAnswer(std::chrono::steady_clock::time_point deadline)
{
    // A link that reads its answers on this thread has set the event when
    // it returns, and the wait below ends at once.
    if (link_receive_)
        link_receive_->AwaitAnswer(
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count());
    return answer_event_.WaitUntil(deadline);
}

const std::uint8_t* RpcClient::Call(std::uint16_t procedure, std::uint16_t& answer_length,
                                    std::uint32_t& error)
{
    if (procedure >= procedure_count_ || !procedures_[procedure]) {
        error = kRpcNothingToTalk;
        return nullptr;
    }
    RpcProcedureEntry& entry = *procedures_[procedure];
    // The 16-bit number wraps from 0xFFFF to 0.
    ++entry.call_count;  // one sequence number for every attempt of this call

    // Done once, not before each attempt: an answer to an earlier attempt of this call has the
    // right number and still counts.
    if (link_receive_)
        link_receive_->DiscardAnswer();
    // The loop tests after the attempt, so 0 still sends once, as do values from 0x8000, which
    // become negative here.
    int attempts_left = static_cast<std::int16_t>(entry.attempts);
    AttemptResult result{};
    do {
        result = Attempt(entry, procedure);
        // A fetched answer of this call ends it, good or bad: retrying
        // cannot mend a status or a malformed answer.
        if (result.stage == AttemptStage::Fetched)
            break;
        if (result.stage == AttemptStage::NoFrame && link_receive_)
            link_receive_->DiscardAnswer();
    } while (--attempts_left > 0);

    // The buffer is spent; without a new ObtainRequest the next Send returns kRpcNothingToTalk.
    request_ = nullptr;
    error = result.error;
    if (error != kRpcOk)
        return nullptr;
    // Written on success only; after an error the caller's length is unchanged.
    answer_length = result.payload_length;
    return result.payload;
}

std::uint32_t RpcClient::CheckServer()
{
    // Nonzero means not yet verified. Do not call this with LockCalls held: GetRpcInfo locks the
    // same non-recursive mutex.
    if (verification_.load() == 0)
        return kRpcOk;
    rpc_info info{};
    std::uint32_t error = GetRpcInfo(&info);
    if (error == kRpcOk && (info.program != expected_program_ || info.version != expected_version_))
        error = kRpcWrongServer;
    // Failures leave the flag set, so the next check asks the server again.
    if (error == kRpcOk)
        verification_.store(0);
    return error;
}

std::uint32_t RpcClient::GetRpcInfo(rpc_info* destination)
{
    if (!destination)
        return kRpcNothingToTalk;
    // Held to the end, since the answer is read from the link's frame below.
    auto lock = LockCalls();

    std::uint32_t error = kRpcOk;
    std::uint8_t* payload = ObtainRequest(kIdentificationRequestLength, error);
    if (!payload)
        return error;
    payload[0] = 0;

    std::uint16_t length = 0;
    const std::uint8_t* answer = Call(kIdentification, length, error);
    if (!answer)
        return error;
    if (length != sizeof(rpc_info))
        return kRpcMalformedAnswer;
    rpc_info info{};
    // Reading word by word keeps the result independent of the host's byte order.
    info.info0 = GetLe16(answer);
    info.program = GetLe16(answer + 2);
    info.info2 = GetLe16(answer + 4);
    info.version = GetLe16(answer + 6);
    info.info4 = GetLe16(answer + 8);
    *destination = info;
    return kRpcOk;
}

std::unique_lock<std::mutex> RpcClient::LockCalls()
{
    return std::unique_lock(call_mutex_);
}

}  // namespace rpc
