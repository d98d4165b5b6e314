#pragma once
// RpcClient: the transport-independent core of the device client. It turns
// a numbered procedure call into an RPC frame with a per-procedure sequence
// number, hands it to a link, waits for the matching answer with the
// procedure's time-out and attempts, and checks the answer. Before the first
// operation it makes sure the server implements the expected program and
// version (procedure 0). It knows nothing of what the payloads mean.
//
// Several clients may share one line (two programs on one relay, or the two
// libraries one after the other): an answer whose procedure or sequence
// number is not the pending request's belongs to another client, or is a
// late one of an earlier call, and is passed over; the attempt goes on
// waiting for its own within its time-out. So that such an answer does not
// carry the pending request's number, a client's sequence numbers start at
// a random value and every procedure counts on across identifications.
//
// Threads: callers serialise their exchanges with the call mutex
// (LockCalls); the link calls AnswerArrived from a thread of its own (or
// from the caller's, inside AwaitAnswer), which only signals the answer
// event. The answer is fetched and read on the caller's thread while it
// holds the call mutex.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "linkcore/comm_link.h"
#include "platform/events.h"
#include "rpc_basis/rpc_info.h"
#include "rpc_basis/rpc_result.h"

namespace rpc {

// Time-out of one attempt and attempts of one call.
struct RpcTiming {
    std::uint16_t timeout_ms = 1000;
    std::uint16_t attempts = 3;
};

// One registered procedure.
struct RpcProcedureEntry {
    std::uint16_t call_count = 0;  // sequence number of the latest call; the next call carries +1
    std::uint16_t timeout_ms = 0;
    std::uint16_t attempts = 0;         // compared as signed
};

// The link-active flag, one per client object, read by both halves.
class RpcLinkState {
protected:
    std::atomic<std::uint16_t> link_active_{0};
};

// Receiver half: the link's receive side. AnswerArrived stays abstract here.
class RpcReceiver : public CRpcAnswerTarget, protected virtual RpcLinkState {
protected:
    ~RpcReceiver() = default;
    CLinkReceive* link_receive_ = nullptr;  // not owned
};

// Sender half: the link's send side and the current request buffer.
class RpcSender : protected virtual RpcLinkState {
protected:
    ~RpcSender() = default;
    CLinkSend* link_send_ = nullptr;  // not owned
    std::uint8_t* request_ = nullptr; // link-owned, from AllocateRequest until the call ends
};

class RpcClient : public RpcReceiver, public RpcSender {
public:
    // Registers procedure 0 (identification) with the given timing; the
    // device client libraries use the default 1000 ms and 3 attempts.
    RpcClient(std::uint16_t procedure_count, std::uint16_t expected_program,
              std::uint16_t expected_version, RpcTiming identification = {});
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // Signals the answer event. Called by the link from its own thread.
    void AnswerArrived() override;
    // Stores both sides and makes this client the receive side's notification target.
    virtual void Attach(CLinkSend* send, CLinkReceive* receive);

    // 0, or 6 when the number is not below the procedure count, is already
    // registered, or no memory is left.
    std::uint32_t RegisterProcedure(std::uint16_t number, std::uint16_t timeout_ms, std::uint16_t attempts);

    // Obtains the request buffer for a payload of payload_length bytes and
    // returns where the payload goes (after the header), or null with the
    // error set: 8 when the link is not active, else 6. Call with the call
    // mutex held.
    std::uint8_t* ObtainRequest(std::uint16_t payload_length, std::uint32_t& error);

    // One call of a procedure with the request obtained before: sends it,
    // tries the entry's attempts and returns the answer payload (inside the
    // link's answer buffer, valid while the call mutex is held) and its
    // length, or null with the error set. Call with the call mutex held.
    const std::uint8_t* Call(std::uint16_t procedure, std::uint16_t& answer_length, std::uint32_t& error);

    // 0 once the server was verified; otherwise identifies it (procedure 0)
    // and compares program number and version: 4 on a mismatch.
    std::uint32_t CheckServer();

    // Identification query into *destination; 6 when it is null. Takes the
    // call mutex itself.
    std::uint32_t GetRpcInfo(rpc_info* destination);

    // The call mutex; waits without limit.
    [[nodiscard]] std::unique_lock<std::mutex> LockCalls();

    bool ServerVerified() const { return verification_.load() == 0; }

protected:
    void SetLinkActive(bool active) { link_active_.store(active ? 1 : 0); }
    bool LinkActive() const { return link_active_.load() != 0; }
    // 8 when the link is not active, else 6: why no request buffer came.
    std::uint32_t NoRequestError() const;

private:
    // How far one attempt got: it decides the discard and whether to go on.
    // Foreign: an answer to another client's request, passed over.
    enum class AttemptStage { SendFailed, TimedOut, NoFrame, Foreign, Fetched };
    struct AttemptResult {
        AttemptStage stage;
        std::uint32_t error;
        const std::uint8_t* payload = nullptr;
        std::uint16_t payload_length = 0;
    };

    // One exchange: reset the event, send, wait, fetch and check the answer;
    // foreign answers are passed over until the time-out.
    AttemptResult Attempt(const RpcProcedureEntry& entry, std::uint16_t procedure);
    std::uint32_t Send(const RpcProcedureEntry& entry, std::uint16_t procedure);
    AttemptResult Receive(const RpcProcedureEntry& entry, std::uint16_t procedure);
    // The wait for the answer event, in the link first where it waits on
    // this thread (CLinkReceive::AwaitAnswer); false when the time is over.
    bool WaitForAnswer(std::chrono::steady_clock::time_point deadline);

    const std::uint16_t procedure_count_;
    // The sequence number before a procedure's first call: random, one for
    // every procedure of this client.
    const std::uint16_t first_call_count_;
    // Owned entries, null where no procedure is registered. Guarded by the
    // call mutex once the client is in use.
    std::vector<std::unique_ptr<RpcProcedureEntry>> procedures_;
    std::mutex call_mutex_;  // one exchange at a time; held from ObtainRequest until the answer is copied
    vlk::Event answer_event_{vlk::Event::Mode::AutoReset};  // set by the link's thread
    std::atomic<std::uint32_t> verification_{1};  // 0 = server verified, else not verified
    const std::uint16_t expected_program_;
    const std::uint16_t expected_version_;
};

}  // namespace rpc
