#pragma once
// The window interface "VLK.Window" of a server program, served at the path
// of its automation object: Raise shows the program's main window. A copy
// of the program started while another runs calls it on the running one
// and ends, so that starting the program by hand always brings its window.
//
// Threads: the object is served on the thread that serves its connection
// (the GUI thread); RaiseRunningCopy makes a connection of its own.

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <functional>
#include <string>

#include "dbus/window_adaptor.h"

namespace vlk {

// The error with which a program that runs without its window refuses Raise.
inline constexpr char kNoWindowError[] = "VLK.Window.Error.NoWindow";

class CRaiseObject final : public sdbus::AdaptorInterfaces<VLK::Window_adaptor> {
public:
    // Exports the interface at path on the connection. raise may throw an
    // sdbus::Error, which is the call's error reply.
    CRaiseObject(sdbus::IConnection& connection, const std::string& path, std::function<void()> raise);
    ~CRaiseObject();

private:
    void Raise() override;

    std::function<void()> raise_;
};

// Calls Raise at path on the present owner of bus_name, addressed by its
// unique name, so that the call never starts a program by activation.
// False when no program owns the name, or the call failed or took longer
// than the time-out.
bool RaiseRunningCopy(const std::string& bus_name, const std::string& path,
                      std::chrono::milliseconds timeout = std::chrono::seconds(2));

}  // namespace vlk
