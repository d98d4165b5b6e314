#pragma once
// A scripted server of layout A, B or loop-back, outside this system: it
// serves the layout's methods by name on the interface named like its bus
// name, records each call with its arguments in the order they arrived,
// and answers frames when the test says so.

#include <memory>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "call_log.h"
#include "scripted_mailboxes.h"
#include "framehub/server_kinds.h"
#include "framequeue/frame_block.h"

namespace framehub_test {

class ScriptedLayoutServer : public CallLog {
public:
    ScriptedLayoutServer(const std::string& bus_name, framehub::DispatchLayout layout);
    ~ScriptedLayoutServer();

    // Queues a frame for a client and signals the client's event.
    void Answer(std::int32_t client_id, const framequeue::FrameBlock& block) { mailboxes_.Answer(client_id, block); }

private:
    void RegisterAddMapping(const std::string& interface, framehub::DispatchLayout layout);
    void RegisterClientMethods(const std::string& interface);

    ScriptedMailboxes mailboxes_;

    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
};

}  // namespace framehub_test
