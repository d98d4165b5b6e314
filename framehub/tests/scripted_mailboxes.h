#pragma once
// What a scripted server holds for the clients it answers: the name of each
// client's event and the frames waiting for it. The test queues a frame
// with Answer, which signals the client's event by name; the server's
// ReceiveFrame method hands the frames out. Safe to use from the test and
// the server's thread at once.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "dbus/bus_frame.h"
#include "platform/events.h"

namespace framehub_test {

class ScriptedMailboxes {
public:
    void SetEventName(std::int32_t client_id, const std::string& event_name)
    {
        std::lock_guard lock(mutex_);
        event_names_[client_id] = event_name;
    }

    // Queues a frame for a client and signals the client's event.
    void Answer(std::int32_t client_id, const framequeue::FrameBlock& block)
    {
        std::string event_name;
        {
            std::lock_guard lock(mutex_);
            waiting_[client_id].push_back(block);
            event_name = event_names_[client_id];
        }
        if (auto event = vlk::NamedEvent::CreateOrOpen(event_name))
            event->Set();
    }

    // The answer of ReceiveFrame: the oldest frame waiting for the client.
    std::tuple<bool, vlkbus::BusFrame> Receive(std::int32_t client_id)
    {
        std::lock_guard lock(mutex_);
        auto& waiting = waiting_[client_id];
        if (waiting.empty())
            return {false, vlkbus::NoBusFrame()};
        const vlkbus::BusFrame front = vlkbus::ToBusFrame(waiting.front());
        waiting.erase(waiting.begin());
        return {true, front};
    }

private:
    std::mutex mutex_;  // guards the two maps
    std::map<std::int32_t, std::string> event_names_;
    std::map<std::int32_t, std::vector<framequeue::FrameBlock>> waiting_;
};

}  // namespace framehub_test
