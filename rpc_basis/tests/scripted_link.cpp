/*
 * Plays the link and the device behind it for the client tests. Transmit records the request, runs
 * the responder and queues its answers, notifying the client for each before it returns;
 * FetchAnswer hands them out in order and DiscardAnswer empties the queue. The mutex lets another
 * thread call Deliver during a call, while the request buffer is unguarded and belongs to the
 * calling thread. The free functions build frames with a four-byte header and take them apart.
 */
#include "scripted_link.h"

#include <algorithm>

#include "rpc_basis/le_bytes.h"

namespace rpctest {

ScriptedLink::ScriptedLink(Responder responder, std::shared_ptr<LinkLog> log)
    : responder_(std::move(responder)), log_(std::move(log)), request_(1024)
{
}

ScriptedLink::~ScriptedLink()
{
    log_->deleted = true;
}

bool ScriptedLink::OpenLink(const char* client_name, const char* service, const char* device,
                            std::uint16_t first_number, std::uint16_t second_number)
{
    std::lock_guard lock(mutex_);
    log_->opens.push_back({client_name, service, device, first_number, second_number});
    return true;
}

bool ScriptedLink::CloseLink()
{
    std::lock_guard lock(mutex_);
    ++log_->closes;
    return true;
}

const std::uint8_t* ScriptedLink::FetchAnswer(std::uint16_t& length)
{
    std::lock_guard lock(mutex_);
    if (pending_.empty())
        return nullptr;
    // Moved out of the queue, so the returned pointer outlives the pop and holds until the next
    // fetch.
    fetched_ = std::move(pending_.front());
    pending_.pop_front();
    length = static_cast<std::uint16_t>(fetched_.size());
    // A zero-length answer still needs a pointer that is not null.
    fetched_.reserve(1);
    return fetched_.data();
}

void ScriptedLink::DiscardAnswer()
{
    std::lock_guard lock(mutex_);
    ++log_->discards;
    pending_.clear();
}

std::uint8_t* ScriptedLink::AllocateRequest(std::uint16_t byte_count)
{
    // The buffer keeps its 1024 bytes and is never resized, so a pointer handed out stays valid
    // over all attempts of a call.
    if (refuse_allocation || byte_count > request_.size())
        return nullptr;
    request_length_ = byte_count;
    return request_.data();
}

std::uint32_t ScriptedLink::Transmit()
{
    const Bytes request(request_.begin(), request_.begin() + request_length_);
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        log_->sent.push_back(request);
        // Copied so that it runs without the mutex: a responder may then call Deliver or
        // set_responder, which lock it themselves.
        responder = responder_;
    }
    if (!responder)
        return 0;
    LinkReply reply = responder(request);
    if (reply.transmit_result != 0)
        return reply.transmit_result;
    for (Bytes& other : reply.before)
        Deliver(std::move(other));
    if (reply.answer)
        Deliver(std::move(*reply.answer));
    else if (reply.notify_only)
        Notify();
    return 0;
}

void ScriptedLink::Deliver(Bytes answer)
{
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(answer));
    }
    // Outside the lock, so a woken client can fetch at once.
    Notify();
}

void ScriptedLink::Notify()
{
    if (CRpcAnswerTarget* target = notification_target.load())
        target->AnswerArrived();
}

void ScriptedLink::set_responder(Responder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

Bytes Frame(std::uint16_t procedure, std::uint16_t call_count, const Bytes& payload, std::uint8_t status)
{
    Bytes frame(4 + payload.size());
    // Procedure 3 with status 5 gives 0x5003, sent as the bytes 03 50.
    rpc::PutLe16(frame.data(), static_cast<std::uint16_t>((procedure & 0x0FFF) | (status << 12)));
    rpc::PutLe16(frame.data() + 2, call_count);
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

Bytes AnswerTo(const Bytes& request, const Bytes& payload, std::uint8_t status)
{
    return Frame(ProcedureOf(request), SequenceOf(request), payload, status);
}

std::uint16_t ProcedureOf(const Bytes& frame)
{
    return rpc::GetLe16(frame.data()) & 0x0FFF;
}

std::uint16_t SequenceOf(const Bytes& frame)
{
    return rpc::GetLe16(frame.data() + 2);
}

Bytes PayloadOf(const Bytes& frame)
{
    return Bytes(frame.begin() + 4, frame.end());
}

Bytes RpcInfoPayload(std::uint16_t program, std::uint16_t version, std::uint16_t info0,
                     std::uint16_t info2, std::uint16_t info4)
{
    Bytes payload(10);
    // In wire order: the program lands in bytes 2 and 3, the version in bytes 6 and 7.
    const std::uint16_t words[5] = {info0, program, info2, version, info4};
    for (int i = 0; i < 5; ++i)
        rpc::PutLe16(payload.data() + 2 * i, words[i]);
    return payload;
}

}  // namespace rpctest
