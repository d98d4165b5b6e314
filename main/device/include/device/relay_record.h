#pragma once
// The settings record of a relay operation, from what the device client
// knows at that moment: the library that answered, the device information
// it read last, the serial line server's port. No Qt.

#include <string>

#include "device/device_client.h"
#include "records/record.h"

namespace zek {

// A record taken now of the operation on this device.
records::Record RelayRecord(const CDeviceClient& device, records::Operation operation);

// The serial line server's port, by its /dev/serial/by-id name where it has
// one; "" when no port index is stored or it names no listed port.
std::string LinePortName();

// Bytes 0..15 of a block as the record keeps them.
records::Block RecordBlock(const vlk::dt_parameter& block);

}  // namespace zek
