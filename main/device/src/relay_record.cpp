/*
 * Gathers a record from what the client and the settings already hold, without asking the relay
 * anything.
 */
#include "device/relay_record.h"

#include "uartgate/serial_settings.h"

namespace zek {

records::Record RelayRecord(const CDeviceClient& device, records::Operation operation)
{
    records::Record r = records::TakenNow(operation);
    r.library = device.library_file();
    r.port = LinePortName();
    // Without a device information read so far, these fields keep what TakenNow gave them.
    if (const auto& info = device.last_device_info()) {
        r.device_label = info->label;
        r.device_version = info->version;
        r.hardware_type = info->hardware_type;
    }
    return r;
}

std::string LinePortName()
{
    const std::int32_t index = uartgate::ReadPortIndexSetting();
    if (index < 0)
        return {};
    const auto ports = uartgate::ListPorts();
    // The stored index may exceed the present list: index 2 with two ports gives "".
    return static_cast<std::size_t>(index) < ports.size() ? ports[static_cast<std::size_t>(index)].name : std::string();
}

records::Block RecordBlock(const vlk::dt_parameter& block)
{
    return block.block;
}

}  // namespace zek
