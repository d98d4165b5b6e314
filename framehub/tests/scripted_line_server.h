#pragma once
// A scripted serial line server on the session bus: it owns a bus name,
// speaks the line server's interface on its own connection and thread,
// records every call, answers frames when the test says so (signalling the
// client's event by name), and can hold ZEKSendFrame calls until released,
// as a hung server would.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "call_log.h"
#include "scripted_mailboxes.h"
#include "dbus/uartgate_application_adaptor.h"
#include "framequeue/frame_block.h"

namespace framehub_test {

class ScriptedLineServer : public CallLog {
public:
    explicit ScriptedLineServer(const std::string& bus_name = "VLK_ZEK_Serial.Application");
    ~ScriptedLineServer();

    // The frames handed to ZEKSendFrame, in order.
    std::vector<framequeue::FrameBlock> SentFrames() const;

    // Queues a frame for a client and signals the client's event.
    void Answer(std::int32_t client_id, const framequeue::FrameBlock& block) { mailboxes_.Answer(client_id, block); }
    // ZEKSendFrame calls wait (blocking the server) until released.
    void HoldSendFrames();
    void ReleaseSendFrames();

private:
    class Object;

    bool WaitWhileHeld();

    ScriptedMailboxes mailboxes_;
    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    std::vector<framequeue::FrameBlock> sent_;
    bool hold_ = false;
    bool closing_ = false;

    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<Object> object_;
};

// A block with this address and one data byte.
framequeue::FrameBlock Block(std::int32_t address, std::uint8_t data = 0);

}  // namespace framehub_test
