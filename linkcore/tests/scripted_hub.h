#pragma once
// A frame hub for the link's tests: owns "VLK_Framehub.Application" on the
// session bus, serves "/Application" on a thread of its own, records every
// client call, and answers each frame block with the blocks its answerer
// returns, queued for the sending client and signalled on its named event
// (opened by name, as the real hub does). Once told to serve frame pipes it
// hands them out as the real hub does (CDOpenFramePipe): the client's
// blocks then come to it on its answer pipe, and its requests on the
// request pipe get a verdict, unless the hub withholds it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framequeue/frame_block.h"

namespace sdbus {
class IConnection;
}

namespace zek {
class CZekRpcServer;
}

namespace linktest {

// The blocks to queue for the client in answer to one block it sent.
using Answerer = std::function<std::vector<framequeue::FrameBlock>(const framequeue::FrameBlock& sent)>;

// One recorded call: its method name and arguments in text form.
struct HubCall {
    std::string method;
    std::vector<std::string> args;
    bool operator==(const HubCall&) const = default;
};

// A block as the hub received it, with the wire form's type word and size.
struct SentBlock {
    std::uint16_t type_word = 0;
    std::size_t size = 0;
    framequeue::FrameBlock block;
    bool on_pipe = false;  // came on the request pipe, not by CDSendFrame
};

class ScriptedHub {
public:
    enum class Serving { OnOwnThread, ByServeForever };
    explicit ScriptedHub(Answerer answerer = {}, Serving serving = Serving::OnOwnThread);
    ~ScriptedHub();
    ScriptedHub(const ScriptedHub&) = delete;
    ScriptedHub& operator=(const ScriptedHub&) = delete;

    // Every call except CDSendFrame and CDReceiveFrame, in order.
    std::vector<HubCall> calls();
    std::vector<SentBlock> sent();
    // Makes CDSendFrame answer false, and the verdict on the request pipe 0.
    void RefuseFrames(bool refuse);
    // From now on CDOpenFramePipe gives a registered client its two pipes
    // (before, it fails as at a hub without them) and records the call.
    void ServePipes();
    // Requests on the pipe are taken but get no verdict, as from a hub that is stuck.
    void WithholdVerdicts(bool withhold);
    // Ends the client's pipes from the hub's side, as a hub that goes does.
    void EndPipes(std::int32_t client);
    // Makes the next call of a registration method (CDNewClient ...
    // CDRemMapping) fail: answered false, or with a D-Bus error as a hub
    // that fails or times out would give.
    enum class Failure { Refused, BusError };
    void FailNext(const std::string& method, Failure failure);
    // Refuses the next `count` new ids that CDNewClient is asked for, and
    // their removal, as a hub refuses ids that another process registered.
    void SquatNextIds(int count);
    // Queues a block in wire form (type word and bytes) for a client and signals it.
    void Push(std::int32_t client, std::uint16_t type_word, std::vector<std::uint8_t> bytes);
    // On the client's answer pipe when it has one, else as above.
    void Push(std::int32_t client, const framequeue::FrameBlock& block);
    // Serves on the calling thread until the bus goes away (kByServeForever).
    void ServeForever();

    class Object;

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<Object> object_;
};

// An answerer that hands each block's frame to the relay's RPC server and
// returns its answer at request address + 1 (as on a mapping 100 -> 101).
Answerer RelayAnswerer(zek::CZekRpcServer& relay);

}  // namespace linktest
