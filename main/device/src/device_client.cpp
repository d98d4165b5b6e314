#include "device/device_client.h"

#include <cstring>

#include "lang/zek_texts.h"
#include "platform/registry.h"
#include "rpc_basis/le_bytes.h"
#include "rpc_basis/rpc_result.h"
#include "uartgate/line_state.h"
#include "uartgate/serial_settings.h"

namespace zek {

namespace {

constexpr int kConnectionTestReads = 3;
// The label buffer holds the longer of the two device-information layouts.
constexpr std::size_t kLabelBuffer = 256;

// Bytes first .. first + 3 of the device block as the little-endian word the write takes.
std::uint32_t Word(const vlk::dt_parameter& p, std::size_t first)
{
    // Bytes 01 02 03 04 give 0x04030201. In a 16-byte block, first may be at most 12.
    return rpc::GetLe32(p.block.data() + first);
}

}  // namespace

CDeviceClient::CDeviceClient(const std::string& library_file, MessageSink show_message)
    : library_file_(library_file), show_message_(std::move(show_message))
{
    library_ = vlk::DynamicLibrary::Open(library_file, &load_error_);
    // A failed load leaves the object without a client; the operations below check for that and
    // report failure.
    if (!library_) {
        Show("Couldn't load dll");
        return;
    }
    const auto factory = library_->Function<CreateRpcZekClientFn>(kCreateRpcZekClientSymbol);
    if (!factory) {
        // The library loaded but lacks the factory, so it is dropped again, without a message to
        // the user.
        library_.reset();
        return;
    }
    client_.reset(factory("Test Rpc Zek", "ZEK", 100, 101));
}

CDeviceClient::~CDeviceClient()
{
    client_.reset();  // its code lives in the library: destroy it before unloading
}

void CDeviceClient::Show(const std::string& text) const
{
    if (show_message_)
        show_message_(text);
}

bool CDeviceClient::Record(std::uint32_t result)
{
    last_result_ = result;
    if (result != rpc::kRpcOk)
        device_info_held_ = false;
    return result == rpc::kRpcOk;
}

bool CDeviceClient::TestConnection()
{
    std::uint8_t scratch[10];
    // Up to three reads, whose values are discarded; only the outcome counts. Without a client
    // each attempt fails at once and last_result_ keeps its old value.
    for (int i = 0; i < kConnectionTestReads; ++i) {
        if (ReadTripValues(scratch))
            return true;
        // A relay of the other program answered: asking again cannot change that.
        if (last_result_ == rpc::kRpcWrongServer)
            return false;
    }
    return false;
}

ReadBlockResult CDeviceClient::ReadFromRelay(vlk::dt_parameter& read)
{
    if (!client_)
        return ReadBlockResult::NoClient;
    // A type that the line failed to bring is a failed read, not type 0.
    CDeviceInfo info;
    if (!HeldDeviceInfo(info))
        return ReadBlockResult::ReadFailed;
    read.hardware_type = info.hardware_type;
    if (!Record(client_->ReadParameter(read.block.data())))
        return ReadBlockResult::ReadFailed;
    if (!vlk::IsChecksumValid(read))
        return ReadBlockResult::ChecksumWrong;
    read.range_type = vlk::range::kRelative;
    return ReadBlockResult::Ok;
}

ReadBlockResult CDeviceClient::ReadBlock(vlk::dt_parameter& block)
{
    // Working on a copy leaves the caller's block untouched unless the read succeeds and its
    // checksum holds.
    vlk::dt_parameter read = block;
    const ReadBlockResult result = ReadFromRelay(read);
    if (result == ReadBlockResult::Ok)
        block = read;
    return result;
}

ReadBlockResult CDeviceClient::ReadParameters(vlk::dt_parameter& block)
{
    vlk::dt_parameter read = block;
    const ReadBlockResult result = ReadFromRelay(read);
    if (result == ReadBlockResult::ChecksumWrong) {
        Show(vlk::ZekResources().String(kChecksumWrongText));
        vlk::SetDefaultParameters(read, read.hardware_type);
        read.range_type = vlk::range::kRelative;
    }
    if (result == ReadBlockResult::Ok || result == ReadBlockResult::ChecksumWrong)
        block = read;
    return result;
}

bool CDeviceClient::WriteParameters(vlk::dt_parameter block)
{
    if (!client_)
        return false;
    block.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(block);
    device_info_held_ = false;
    return Record(client_->WriteParameter(Word(block, 0), Word(block, 4), Word(block, 8), Word(block, 12)));
}

bool CDeviceClient::ReadTripValues(std::uint8_t (&record)[10])
{
    return client_ && Record(client_->ReadTripValues(record));
}

bool CDeviceClient::ReadDeviceInfo(CDeviceInfo& info)
{
    if (!client_)
        return false;
    std::uint16_t version = 0;
    char label[kLabelBuffer] = {};
    std::uint8_t type = 0;
    if (!Record(client_->ReadDeviceInfo(&version, label, &type)))
        return false;
    info.version = version;
    info.label.assign(label, strnlen(label, sizeof label));
    info.hardware_type = type;
    last_device_info_ = info;
    device_info_held_ = true;
    return true;
}

bool CDeviceClient::HeldDeviceInfo(CDeviceInfo& info)
{
    if (!client_ || !device_info_held_)
        return ReadDeviceInfo(info);
    info = *last_device_info_;
    return true;
}

std::uint8_t CDeviceClient::GetHardwareType()
{
    CDeviceInfo info;
    return HeldDeviceInfo(info) ? info.hardware_type : 0;
}

void CDeviceClient::ReleaseClient()
{
    // Only the client goes; the library stays loaded until the object is destroyed.
    client_.reset();
}

namespace {

constexpr const char* kClientSettingsKey = "Software\\VLK\\ZEK\\Settings";
constexpr const char* kLibraryValuePrefix = "ClientLibrary_";

// The line the serial line server uses: the index of the port that the
// running server holds open, else the index it stored (the user's value
// first), or -1 when neither is known.
std::int32_t LinePortIndex()
{
    if (const auto server = uartgate::RunningServer())
        if (const auto held = uartgate::HeldPortIndex(*server))
            return static_cast<std::int32_t>(*held);
    return uartgate::ReadPortIndexSetting();
}

// "" while the line's port index is not known: nothing is remembered then.
std::string LibraryValueName()
{
    const std::int32_t index = LinePortIndex();
    return index < 0 ? std::string() : kLibraryValuePrefix + std::to_string(index);
}

// The library that passed on this line last time; the first one when none
// is stored or the stored text names neither.
const char* FirstLibrary(const std::string& value_name)
{
    vlk::RegistryKey key;
    std::string stored;
    if (!value_name.empty() &&
        vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kClientSettingsKey, false, key) == vlk::RegStatus::Ok &&
        key.ReadString(value_name, stored) == vlk::RegStatus::Ok && stored == kCallwire32Library)
        return kCallwire32Library;
    return kCallwire8Library;
}

// Best effort: a library not remembered costs a failed test next time.
void RememberLibrary(const std::string& value_name, const std::string& library)
{
    vlk::RegistryKey key;
    if (!value_name.empty() &&
        vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kClientSettingsKey, true, key) == vlk::RegStatus::Ok)
        key.WriteString(value_name, library);
}

bool ObservedTest(CDeviceClient& device, const CConnectObserver& observer)
{
    if (observer.testing)
        observer.testing(device);
    const bool passed = device.TestConnection();
    if (observer.tested)
        observer.tested(device, passed);
    return passed;
}

}  // namespace

std::unique_ptr<CDeviceClient> ConnectDevice(CDeviceClient::MessageSink show_message,
                                             const CConnectObserver& observer)
{
    const std::string value_name = LibraryValueName();
    const char* first = FirstLibrary(value_name);
    const char* second = first == kCallwire8Library ? kCallwire32Library : kCallwire8Library;
    auto device = std::make_unique<CDeviceClient>(first, show_message);
    if (!ObservedTest(*device, observer)) {
        device.reset();
        device = std::make_unique<CDeviceClient>(second, show_message);
        if (!ObservedTest(*device, observer))
            return nullptr;
    }
    RememberLibrary(value_name, device->library_file());
    return device;
}

}  // namespace zek
