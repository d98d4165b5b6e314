#pragma once
// The relay as the main program reaches it: the two device client libraries
// tried in their order with the connection test, progress on the way, and
// failures in words.

#include <memory>
#include <string>

#include "commands.h"
#include "device/device_client.h"

namespace zekctl {

// Connects through libCallwire8.so, else libCallwire32.so, noting each
// connection test. Null after Fail (kDeviceFailed) when neither passes.
std::unique_ptr<zek::CDeviceClient> ConnectRelay(Output& output);

// Reads the relay's block with its hardware type and range type 7; false
// after Fail (kDeviceFailed) when the read fails or the checksum is wrong.
// Nothing is ever written to the relay here.
bool ReadRelayBlock(zek::CDeviceClient& device, vlk::dt_parameter& block, Output& output);

// The reason of the device's latest failed call.
std::string LastFailure(const zek::CDeviceClient& device);

}  // namespace zekctl
