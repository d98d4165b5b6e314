#pragma once
// The main program's side of a relay connection: one device client library
// loaded by name at run time and the client object its factory created.
// No Qt here: the main program and zekctl use it alike; messages for the
// user go to a sink that the caller supplies.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/parameter_block.h"
#include "platform/dynamic_library.h"
#include "rpc_zek/dt_rpc_zek.h"

namespace zek {

// The two libraries, tried in this order unless the user settings remember
// that the other one passed on this line.
inline constexpr const char* kCallwire8Library = "libCallwire8.so";
inline constexpr const char* kCallwire32Library = "libCallwire32.so";

// The texts of a block read with a wrong checksum, of a write the relay
// refused and of a set whose hardware type is not the relay's, which the
// client, the relay link, the documents and zekctl show.
inline constexpr std::uint32_t kChecksumWrongText = 1454;
inline constexpr std::uint32_t kWriteFailedText = 1453;
inline constexpr std::uint32_t kHardwareTypesDifferText = 57363;

// What the device information operation reports.
struct CDeviceInfo {
    std::uint16_t version = 0;
    std::string label;             // up to its first NUL
    std::uint8_t hardware_type = 0;
};

// The outcome of reading the block, for callers that must say what failed.
enum class ReadBlockResult { Ok, NoClient, ReadFailed, ChecksumWrong };

class CDeviceClient {
public:
    using MessageSink = std::function<void(const std::string& text)>;

    // Loads the library and creates the client with ("Test Rpc Zek", "ZEK",
    // 100, 101). A library that cannot be loaded shows "Couldn't load dll";
    // a missing factory leaves the wrapper empty without a message.
    CDeviceClient(const std::string& library_file, MessageSink show_message = {});
    // Destroys the client first, then unloads the library.
    ~CDeviceClient();
    CDeviceClient(const CDeviceClient&) = delete;
    CDeviceClient& operator=(const CDeviceClient&) = delete;

    bool HasClient() const { return client_ != nullptr; }
    const std::string& library_file() const { return library_file_; }
    // The loader's reason when the library could not be loaded, else "".
    const std::string& load_error() const { return load_error_; }
    // The result code of the latest client call (0 success), for messages in words.
    std::uint32_t last_result() const { return last_result_; }

    // Up to three trip-value reads; true once one succeeds. A relay that
    // answers as a server of the other program ends it after the first.
    bool TestConnection();

    // Reads the block with the hardware type from the device information
    // (held from this connection, see HeldDeviceInfo) and checks its
    // checksum; on success the range type is 7.
    ReadBlockResult ReadBlock(vlk::dt_parameter& block);
    // The main program's read: ReadBlock, and when the checksum is wrong,
    // message 1454 and the block as read overwritten with the default block
    // of the relay's own hardware type (bytes 11..14 stay as the relay sent
    // them). The result stays ChecksumWrong, so that the caller shows the
    // defaults as a change of its own: nothing is written to the relay.
    ReadBlockResult ReadParameters(vlk::dt_parameter& block);
    // Writes bytes 0..15 with a fresh checksum of the block's hardware type.
    bool WriteParameters(vlk::dt_parameter block);
    bool ReadTripValues(std::uint8_t (&record)[10]);
    // Asks the relay for its device information, always.
    bool ReadDeviceInfo(CDeviceInfo& info);
    // The device information as last read (also by the reads above), if ever.
    const std::optional<CDeviceInfo>& last_device_info() const { return last_device_info_; }
    // The device information's hardware type (held from this connection,
    // see HeldDeviceInfo), 0 when it cannot be read.
    std::uint8_t GetHardwareType();
    // Destroys the client object (the library stays loaded).
    void ReleaseClient();

private:
    // ReadBlock into read, which holds what the relay sent whatever the result.
    ReadBlockResult ReadFromRelay(vlk::dt_parameter& read);
    // The device information read on this connection is held for ReadBlock
    // and GetHardwareType, so that connect and read ask for it once. A write
    // drops it (whatever its outcome: one that timed out may have reached
    // the relay), and so does any failed call (the relay that answers next
    // may be another one); the next of them asks again.
    bool HeldDeviceInfo(CDeviceInfo& info);
    bool Record(std::uint32_t result);
    void Show(const std::string& text) const;

    std::string library_file_;
    std::string load_error_;
    MessageSink show_message_;
    std::unique_ptr<vlk::DynamicLibrary> library_;
    std::unique_ptr<dt_rpc_zek> client_;
    std::uint32_t last_result_ = 0;
    std::optional<CDeviceInfo> last_device_info_;
    bool device_info_held_ = false;  // last_device_info_ stands for the relay on the line now
};

// Told about every connection test that ConnectDevice makes, for callers
// that show progress (a silent relay costs up to 3 x 3 s per library).
struct CConnectObserver {
    std::function<void(const CDeviceClient& device)> testing;              // before a test
    std::function<void(const CDeviceClient& device, bool passed)> tested;  // after it
};

// Connects as the main program does: Callwire8 first, or the library that
// passed on this line last time (HKCU "Software\VLK\ZEK\Settings"
// "ClientLibrary_<port index of the serial line server>"); when its
// connection test fails, the other one with its own test. The library whose
// test passed is kept and remembered for the line, without a second test
// on the same connection. Null when neither passes; the caller then shows
// message 1449.
std::unique_ptr<CDeviceClient> ConnectDevice(CDeviceClient::MessageSink show_message = {},
                                             const CConnectObserver& observer = {});

}  // namespace zek
