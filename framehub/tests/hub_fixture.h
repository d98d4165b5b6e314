#pragma once
// A hub core on a private bus, with the scripted line server as
// "VLK_ZEK_Serial.Application" (server index 6) and a host that records
// what the core asked of it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbus/bus_frame.h"
#include "framehub/hub_core.h"
#include "framehub/server_proxy.h"
#include "platform/dbus_activation.h"
#include "platform/events.h"
#include "scripted_line_server.h"
#include "testsupport/testsupport.h"

namespace framehub_test {

using framehub::Caller;
using framehub::CHubCore;

inline constexpr std::int32_t kHubId = 4242;
inline const std::string kHubIdText = std::to_string(kHubId);

class RecordingHost : public framehub::CHubHost {
public:
    void Refresh() override { ++refreshes; }
    void HideMainWindow() override { ++hides; }
    void LastRegistrationLeft() override { ++last_left; }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(caption + ": " + text);
    }

    std::atomic<int> refreshes{0};
    std::atomic<int> hides{0};
    std::atomic<int> last_left{0};
    std::mutex mutex;
    std::vector<std::string> messages;
};

// The hub's timing for the tests: calls stay generously bounded.
inline framehub::CServerTiming FastTiming()
{
    framehub::CServerTiming timing;
    timing.call_timeout = std::chrono::milliseconds(5000);
    return timing;
}

// A named event of the test's own, as a client would create it.
struct TestEvent {
    TestEvent() : name("hubtest-" + framehub::NewGuidText()), event(vlk::NamedEvent::CreateOrOpen(name)) {}
    ~TestEvent() { vlk::NamedEvent::Unlink(name); }
    std::string name;
    std::unique_ptr<vlk::NamedEvent> event;
};

class HubFixture : public ::testing::Test {
protected:
    const Caller owner{1000, ":1.1000"};
    const Caller other{2000, ":1.2000"};

    HubFixture() : bus_(env_.service_dir())
    {
        // The line server counts as registered once it has an activation file.
        vlk::WriteActivationFile("VLK_ZEK_Serial.Application", "/bin/false");
        server_ = std::make_unique<ScriptedLineServer>();
    }

    void StartHub(framehub::CServerTiming timing = FastTiming())
    {
        core_ = std::make_unique<CHubCore>(framehub::CHubSettings{kHubId, "VLK_FRAME_HUB", timing}, host_);
        ASSERT_TRUE(core_->Initialise());
    }

    // Registers a client with an event and one entry; the default mapping
    // decides its server.
    void AddClient(const Caller& caller, std::int32_t id, const std::string& name, std::int32_t request,
                   std::int32_t answer, const TestEvent& event)
    {
        ASSERT_TRUE(core_->CDNewClient(caller, id, name));
        ASSERT_TRUE(core_->CDSetEventName(caller, id, event.name));
        ASSERT_TRUE(core_->CDAddMapping(caller, id, request, answer, "dest", "comm"));
    }

    bool Send(const Caller& caller, std::int32_t id, const framequeue::FrameBlock& block)
    {
        const auto bytes = block.ToBytes();
        return core_->CDSendFrame(caller, id, framequeue::kFrameTypeWord, bytes);
    }

    int ServerIndexOf(std::int32_t id) const
    {
        for (const auto& client : core_->Clients()) {
            if (client.id == id)
                return client.server_index;
        }
        return -2;
    }

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_;
    std::unique_ptr<ScriptedLineServer> server_;
    RecordingHost host_;
    std::unique_ptr<CHubCore> core_;
};

}  // namespace framehub_test
