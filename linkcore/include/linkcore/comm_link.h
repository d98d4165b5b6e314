#pragma once
// The communication link that the device client libraries talk through.
//
// A link object has three faces: the link itself (open and close), a receive
// side (the client fetches an answer frame after the link told it one has
// arrived) and a send side (the client obtains a request buffer, fills it and
// transmits it). Request and answer buffers belong to the link. The link calls
// AnswerArrived on its notification target from a thread of its own, or from
// the caller's thread inside AwaitAnswer; that call must do no more than
// signal.

#include <atomic>
#include <cstdint>

// What a link notifies when an answer frame is ready.
class CRpcAnswerTarget {
public:
    virtual void AnswerArrived() = 0;

protected:
    ~CRpcAnswerTarget() = default;
};

class CLinkReceive {
public:
    // The answer frame that has arrived and its length, or null.
    virtual const std::uint8_t* FetchAnswer(std::uint16_t& length) = 0;
    // Drops a pending or stale answer.
    virtual void DiscardAnswer() = 0;
    // Through this the client deletes the whole link object.
    virtual ~CLinkReceive() = default;
    // Called by the client before it waits for the answer event, with the
    // moment (CLOCK_MONOTONIC, in nanoseconds) at which it gives up. A link
    // that can take the answer on the caller's own thread waits here until
    // it has told AnswerArrived, or until that moment; the client then
    // finds its event set without a hand-over between threads. Others
    // return at once.
    virtual void AwaitAnswer(std::int64_t /*monotonic_ns*/) {}

    // Written by the client (Attach), read by the link's own thread.
    std::atomic<CRpcAnswerTarget*> notification_target{nullptr};
};

class CLinkSend {
public:
    // Sends the buffer most recently obtained from AllocateRequest, with the
    // size asked for there. 0 when accepted, else an error code that the
    // client hands on unchanged.
    virtual std::uint32_t Transmit() = 0;
    // A link-owned buffer of at least byte_count bytes, valid until Transmit, or null.
    virtual std::uint8_t* AllocateRequest(std::uint16_t byte_count) = 0;
    // The moment (CLOCK_MONOTONIC, in nanoseconds) at which the caller gives
    // up waiting for the answer to the next Transmit. A link that can carry
    // it along makes sure the request is never sent after it.
    virtual void SetDeadline(std::int64_t /*monotonic_ns*/) {}

protected:
    ~CLinkSend() = default;
};

class CCommLinkWin : public CLinkReceive, public CLinkSend {
public:
    // Registers the link under the client name with one route made of the
    // service text, the device text and the two numbers (request and answer
    // address). The client does not look at the result.
    virtual bool OpenLink(const char* client_name, const char* service, const char* device,
                          std::uint16_t first_number, std::uint16_t second_number) = 0;
    virtual bool CloseLink() = 0;
};

// The factory of the link library: a new link, or null.
CCommLinkWin* NewCommLinkWin();
