#include "scripted_line_server.h"

#include <algorithm>

#include "dbus/bus_frame.h"
#include "testsupport/testsupport.h"

namespace framehub_test {

using Frame = vlkbus::BusFrame;

class ScriptedLineServer::Object final : public sdbus::AdaptorInterfaces<VLK_ZEK_Serial::Application_adaptor> {
public:
    Object(sdbus::IConnection& connection, ScriptedLineServer& server)
        : AdaptorInterfaces(connection, "/Application"), server_(server)
    {
        registerAdaptor();
    }
    ~Object() { unregisterAdaptor(); }

private:
    bool ZEKNewClient(const std::int32_t& id, const std::string& name) override
    {
        server_.Record("ZEKNewClient", id, name);
        return true;
    }
    bool ZEKRemoveClient(const std::int32_t& id) override
    {
        server_.Record("ZEKRemoveClient", id);
        return true;
    }
    bool ZEKSetEventName(const std::int32_t& id, const std::string& event_name) override
    {
        server_.Record("ZEKSetEventName", id);
        server_.mailboxes_.SetEventName(id, event_name);
        return true;
    }
    bool ZEKSendFrame(const std::int32_t& id, const Frame& frame) override
    {
        framequeue::FrameBlock block;
        const bool ok = vlkbus::FromBusFrame(frame, block);
        {
            std::lock_guard lock(server_.mutex_);
            if (ok)
                server_.sent_.push_back(block);
        }
        server_.Record("ZEKSendFrame", id);
        return server_.WaitWhileHeld() && ok;
    }
    std::tuple<bool, Frame> ZEKReceiveFrame(const std::int32_t& id) override
    {
        return server_.mailboxes_.Receive(id);
    }
    bool ZEKAddMapping(const std::int32_t& id, const std::string& destination, const std::int32_t& request,
                       const std::int32_t& answer) override
    {
        server_.Record("ZEKAddMapping", id, destination, request, answer);
        return true;
    }
    bool ZEKRemMapping(const std::int32_t& id, const std::int32_t& request, const std::int32_t& answer) override
    {
        server_.Record("ZEKRemMapping", id, request, answer);
        return true;
    }
    void ZEKConnect(sdbus::Result<bool>&& result, std::int16_t, std::int16_t) override { result.returnResults(true); }
    void ZEKDisconnect() override {}
    void ZEKCloseApp() override {}
    void ZEKHideApp() override {}

    ScriptedLineServer& server_;
};

ScriptedLineServer::ScriptedLineServer(const std::string& bus_name)
    : connection_(sdbus::createSessionBusConnection())
{
    // The object is registered before the name is taken, so a client that finds the name also
    // finds the object.
    object_ = std::make_unique<Object>(*connection_, *this);
    connection_->requestName(bus_name);
    connection_->enterEventLoopAsync();
}

ScriptedLineServer::~ScriptedLineServer()
{
    {
        std::lock_guard lock(mutex_);
        // Set before the loop is left: a call still held would otherwise keep the loop thread
        // waiting, and leaveEventLoop could not finish.
        closing_ = true;
    }
    changed_.notify_all();
    connection_->leaveEventLoop();
    object_.reset();
}

bool ScriptedLineServer::WaitWhileHeld()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !hold_ || closing_; });
    return !closing_;
}

std::vector<framequeue::FrameBlock> ScriptedLineServer::SentFrames() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

void ScriptedLineServer::HoldSendFrames()
{
    std::lock_guard lock(mutex_);
    hold_ = true;
}

void ScriptedLineServer::ReleaseSendFrames()
{
    {
        std::lock_guard lock(mutex_);
        hold_ = false;
    }
    changed_.notify_all();
}

framequeue::FrameBlock Block(std::int32_t address, std::uint8_t data)
{
    framequeue::FrameBlock block;
    block.address = address;
    block.length = 1;
    block.data[0] = data;
    return block;
}

}  // namespace framehub_test
