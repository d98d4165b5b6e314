#include "scripted_layout_server.h"

#include "dbus/bus_frame.h"

namespace framehub_test {

using Frame = vlkbus::BusFrame;
using framehub::DispatchLayout;

ScriptedLayoutServer::ScriptedLayoutServer(const std::string& bus_name, DispatchLayout layout)
    : connection_(sdbus::createSessionBusConnection())
{
    object_ = sdbus::createObject(*connection_, "/Application");
    RegisterAddMapping(bus_name, layout);
    // A loop-back server offers AddMapping alone, so calls to the other methods fail on the bus.
    if (layout != DispatchLayout::LoopBack)
        RegisterClientMethods(bus_name);
    // The methods must all be registered before this call, and the name is requested only
    // afterwards, so whoever sees the name finds a complete object.
    object_->finishRegistration();
    connection_->requestName(bus_name);
    connection_->enterEventLoopAsync();
}

ScriptedLayoutServer::~ScriptedLayoutServer()
{
    // Stops the loop before the object goes, so that no handler runs on a server being destroyed.
    connection_->leaveEventLoop();
    object_.reset();
}

void ScriptedLayoutServer::RegisterAddMapping(const std::string& interface, DispatchLayout layout)
{
    switch (layout) {
    case DispatchLayout::A:
        object_->registerMethod("AddMapping")
            .onInterface(interface)
            .implementedAs([this](std::int32_t id, std::int32_t request, std::int32_t answer,
                                  const std::string& comm_type, const std::string& destination) {
                Record("AddMapping", id, request, answer, comm_type, destination);
                return true;
            });
        break;
    case DispatchLayout::B:
        object_->registerMethod("AddMapping")
            .onInterface(interface)
            .implementedAs([this](std::int32_t id, const std::string& destination, const std::string& comm_type,
                                  std::int32_t request, std::int32_t answer) {
                Record("AddMapping", id, destination, comm_type, request, answer);
                return true;
            });
        break;
    default:
        object_->registerMethod("AddMapping")
            .onInterface(interface)
            .implementedAs(
                [this](std::int32_t id, const std::string& destination, std::int32_t request, std::int32_t answer) {
                    Record("AddMapping", id, destination, request, answer);
                    return true;
                });
        break;
    }
}

void ScriptedLayoutServer::RegisterClientMethods(const std::string& interface)
{
    object_->registerMethod("NewClient").onInterface(interface).implementedAs(
        [this](std::int32_t id, const std::string& name) {
            Record("NewClient", id, name);
            return true;
        });
    object_->registerMethod("RemClient").onInterface(interface).implementedAs([this](std::int32_t id) {
        Record("RemClient", id);
        return true;
    });
    object_->registerMethod("RemMapping").onInterface(interface).implementedAs(
        [this](std::int32_t id, std::int32_t request, std::int32_t answer) {
            Record("RemMapping", id, request, answer);
            return true;
        });
    object_->registerMethod("SetEventName").onInterface(interface).implementedAs(
        [this](std::int32_t id, const std::string& event_name) {
            Record("SetEventName", id);
            mailboxes_.SetEventName(id, event_name);
            return true;
        });
    object_->registerMethod("SendFrame").onInterface(interface).implementedAs([this](std::int32_t id,
                                                                                      const Frame& frame) {
        framequeue::FrameBlock block;
        const bool ok = vlkbus::FromBusFrame(frame, block);
        Record("SendFrame", id, ok ? block.address : -1);
        return ok;
    });
    object_->registerMethod("ReceiveFrame").onInterface(interface).implementedAs(
        [this](std::int32_t id) { return mailboxes_.Receive(id); });
}

}  // namespace framehub_test
