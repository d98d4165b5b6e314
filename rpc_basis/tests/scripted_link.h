#pragma once
// A link for tests: records what the client sends and answers as a
// responder function tells it. Answers are delivered at once, on the
// caller's thread, from inside Transmit (the client resets its answer event
// before it sends, so this behaves like a fast link thread). Answers wait
// in arrival order until fetched, as on the real link.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "linkcore/comm_link.h"

namespace rpctest {

using Bytes = std::vector<std::uint8_t>;

// What the link does with one transmitted request.
struct LinkReply {
    std::uint32_t transmit_result = 0;  // nonzero: the request is refused, nothing answered
    std::optional<Bytes> answer;        // delivered as the pending answer, with a notification
    bool notify_only = false;           // a notification without an answer frame
    std::vector<Bytes> before = {};     // answers delivered ahead of it (another client's)
};
using Responder = std::function<LinkReply(const Bytes& request)>;

struct OpenArgs {
    std::string client, service, device;
    std::uint16_t first = 0, second = 0;
};

// What happened on a link; outlives the link, which the client deletes.
struct LinkLog {
    std::vector<Bytes> sent;
    std::vector<OpenArgs> opens;
    int closes = 0;
    int discards = 0;
    bool deleted = false;
};

class ScriptedLink : public CCommLinkWin {
public:
    explicit ScriptedLink(Responder responder = {}, std::shared_ptr<LinkLog> log = std::make_shared<LinkLog>());
    ~ScriptedLink() override;

    bool OpenLink(const char* client_name, const char* service, const char* device,
                  std::uint16_t first_number, std::uint16_t second_number) override;
    bool CloseLink() override;
    const std::uint8_t* FetchAnswer(std::uint16_t& length) override;
    void DiscardAnswer() override;
    std::uint32_t Transmit() override;
    std::uint8_t* AllocateRequest(std::uint16_t byte_count) override;

    // Makes an answer pending behind any others and notifies the client,
    // as a late arrival would.
    void Deliver(Bytes answer);
    void set_responder(Responder responder);
    LinkLog& log() { return *log_; }
    bool refuse_allocation = false;

private:
    void Notify();

    std::mutex mutex_;  // guards pending_, responder_ and the log against a delivering test thread
    Responder responder_;
    std::shared_ptr<LinkLog> log_;
    Bytes request_;
    std::uint16_t request_length_ = 0;
    std::deque<Bytes> pending_;
    Bytes fetched_;  // what FetchAnswer handed out, valid until the next fetch
};

// An RPC frame: header word (procedure | status << 12), sequence, payload.
Bytes Frame(std::uint16_t procedure, std::uint16_t call_count, const Bytes& payload, std::uint8_t status = 0);
// The answer that repeats the request's procedure and sequence number.
Bytes AnswerTo(const Bytes& request, const Bytes& payload, std::uint8_t status = 0);
// Procedure and sequence number of a recorded frame.
std::uint16_t ProcedureOf(const Bytes& frame);
std::uint16_t SequenceOf(const Bytes& frame);
Bytes PayloadOf(const Bytes& frame);
// The 10-byte rpc_info answer payload.
Bytes RpcInfoPayload(std::uint16_t program, std::uint16_t version, std::uint16_t info0 = 0,
                     std::uint16_t info2 = 0, std::uint16_t info4 = 0);

}  // namespace rpctest
