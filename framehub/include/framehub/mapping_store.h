#pragma once
// The mappings kept in the user hive: the default mapping, and one value per
// client name under CLIENTMAPPING whose bits 0 to 30 are a server index (0:
// follow the default) and whose bit 31 pins it against changes of the
// default. The hub never sets the pin itself; it keeps it when it rewrites a
// value. A key that cannot be opened makes a look-up read 0 and a store do
// nothing.

#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace framehub {

class CMappingStore {
public:
    static constexpr const char* kHubKey = "SOFTWARE\\VLK\\VLK_FRAMEHUB";
    static constexpr const char* kClientMappingKey = "SOFTWARE\\VLK\\VLK_FRAMEHUB\\CLIENTMAPPING";
    static constexpr const char* kDefaultValue = "Default_Mapping";
    static constexpr std::uint32_t kPinned = 0x80000000u;

    // The stored default; 0 when missing, unreadable or not a server index.
    std::int32_t ReadDefault() const;
    void WriteDefault(std::int32_t index) const;

    // The stored index for a client name; 0 when there is none. A value
    // that is no DWORD or no server index is deleted and reads as 0.
    std::int32_t LookUp(const std::string& name) const;
    // Stores the index and keeps the pin. A name without a (readable) value
    // is stored as 0, whatever index was given: it follows the default.
    void Store(const std::string& name, std::int32_t index) const;
    bool IsPinned(const std::string& name) const;
    // Stores the index for every name that is not pinned. Anything but Ok
    // means that the names could not be listed.
    vlk::RegStatus StoreForUnpinned(std::int32_t index) const;
};

}  // namespace framehub
