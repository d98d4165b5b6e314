// The frame hub's check of a frame block handed to CDSendFrame: a block is
// taken with the type word 0x2000 and exactly 1032 bytes only, and a taken
// block reaches an active monitor of its address byte for byte, while a
// refused one reaches nobody. The hub core runs in process with its clients
// on "No server", without a bus.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "dbus/bus_frame.h"
#include "framehub/hub_core.h"
#include "fuzz_checks.h"
#include "platform/events.h"

namespace fuzzcheck {

namespace {

class QuietHost final : public framehub::CHubHost {
public:
    void Refresh() override {}
    void HideMainWindow() override {}
    void LastRegistrationLeft() override {}
    void ShowMessage(const std::string&, const std::string&) override {}
};

// One hub core for the process, with a client on "No server" and a
// monitor that has an event.
class FuzzHub {
public:
    FuzzHub()
    {
        char name[] = "/tmp/zek-hub-fuzz-XXXXXX";
        if (mkdtemp(name))
            folder_ = name;
        setenv("VLK_USER_REGISTRY", (folder_ / "user").c_str(), 1);
        setenv("VLK_MACHINE_REGISTRY", (folder_ / "machine").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
        event_name_ = "zek-hub-fuzz-" + std::to_string(getpid());
        core_ = std::make_unique<framehub::CHubCore>(framehub::CHubSettings{1, "VLK_FRAME_HUB", {}}, host_);
        ready_ = core_->Initialise() && core_->CDNewClient(kOwner, kClient, "fuzz client") &&
                 core_->CDAddMapping(kOwner, kClient, 100, 101, "dest", "comm") &&
                 core_->MonitorNewClient(kOwner, kMonitor, "fuzz monitor") &&
                 core_->MonitorSetEventName(kOwner, kMonitor, event_name_);
    }
    ~FuzzHub()
    {
        core_.reset();
        vlk::NamedEvent::Unlink(event_name_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool ready() const { return ready_; }
    framehub::CHubCore& core() { return *core_; }

    static inline const framehub::Caller kOwner{4711, ":1.4711"};
    static constexpr std::int32_t kClient = 2;
    static constexpr std::int32_t kMonitor = 3;

private:
    std::filesystem::path folder_;
    std::string event_name_;
    QuietHost host_;
    std::unique_ptr<framehub::CHubCore> core_;
    bool ready_ = false;
};

FuzzHub& Hub()
{
    static FuzzHub hub;
    return hub;
}

}  // namespace

std::string CheckHubFrame(Input input)
{
    if (input.size() < 2)
        return {};
    const auto type_word = static_cast<std::uint16_t>(input[0] | input[1] << 8);
    const Input array = input.subspan(2);
    const auto block = vlkbus::FrameFromBus(type_word, array);
    const bool acceptable = type_word == framequeue::kFrameTypeWord && array.size() == framequeue::kFrameBlockSize;
    if (block.has_value() != acceptable)
        return acceptable ? "a well-formed block was refused" : "a malformed block was taken";
    if (block && !std::equal(array.begin(), array.end(), block->ToBytes().begin()))
        return "the block taken differs from the bytes handed over";

    FuzzHub& hub = Hub();
    if (!hub.ready())
        return "the hub core did not start";
    auto& core = hub.core();
    const std::int32_t address = block ? block->address : 100;
    if (!core.MonitorStartMonitoring(FuzzHub::kOwner, FuzzHub::kMonitor, address, address))
        return "the monitor did not start";
    if (core.CDSendFrame(FuzzHub::kOwner, FuzzHub::kClient, type_word, array))
        return "a frame was routed to \"No server\"";
    framequeue::FrameBlock seen;
    const bool got = core.MonitorReceiveFrame(FuzzHub::kOwner, FuzzHub::kMonitor, seen);
    if (got != acceptable)
        return acceptable ? "the monitor missed a taken block" : "the monitor saw a refused block";
    if (got && seen.ToBytes() != block->ToBytes())
        return "the monitor saw another block";
    if (core.MonitorReceiveFrame(FuzzHub::kOwner, FuzzHub::kMonitor, seen))
        return "the monitor got more than one copy";
    return {};
}

}  // namespace fuzzcheck
