#pragma once
// The mappings kept in the user hive: the default mapping, and one value per
// client name under CLIENTMAPPING whose bits 0 to 30 are a server index (0:
// follow the default) and whose bit 31 pins it against changes of the
// default. The hub never sets the pin itself; it keeps it when it rewrites a
// value. A key that cannot be opened makes a look-up read 0 and a store do
// nothing.
//
// The default is written at once, so that its caller learns whether it was
// stored. The client mappings are kept in memory, every change applied at
// once, and written by a CMappingWriter off the calling thread, and only when
// a value changes: registrations never wait for the disk, a registration of
// a known name writes nothing, and none reads the whole key. The key is read
// again only when its file changed otherwise than by the writer (values that
// another process wrote count).
//
// Threads: the hub's main thread calls it (under the hub lock); the writer
// thread is the CMappingWriter's.

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>

#include "framehub/mapping_writer.h"
#include "platform/registry.h"

namespace framehub {

class CMappingStore {
public:
    static constexpr const char* kHubKey = "SOFTWARE\\VLK\\VLK_FRAMEHUB";
    static constexpr const char* kClientMappingKey = "SOFTWARE\\VLK\\VLK_FRAMEHUB\\CLIENTMAPPING";
    static constexpr const char* kDefaultValue = "Default_Mapping";
    static constexpr std::uint32_t kPinned = 0x80000000u;

    // report tells a client mapping that cannot be written (see CMappingWriter).
    explicit CMappingStore(CMappingWriter::Reporter report = {});

    // The stored default; 0 when missing, unreadable or not a server index.
    std::int32_t ReadDefault() const;
    // False when the default could not be stored.
    bool WriteDefault(std::int32_t index) const;

    // Stores the index and keeps the pin. A name without a (readable) value
    // is stored as 0, whatever index was given: it follows the default.
    void Store(const std::string& name, std::int32_t index);
    // The server of a name that registers: its stored index, or when that
    // is 0 (none, or a value that is no DWORD or no server index, which is
    // replaced) the default, stored for the name; the key is not read.
    std::int32_t ServerFor(const std::string& name, std::int32_t default_index);
    // Stores the index for every name that is not pinned. Anything but Ok
    // means that the names could not be listed.
    vlk::RegStatus StoreForUnpinned(std::int32_t index);
    // Waits until the client mappings stored so far are on disk.
    void Flush();

private:
    // A client name's value as the key holds it, changes not yet written included.
    struct Stored {
        bool exists = false;
        std::optional<std::uint32_t> dword;  // empty for a value of another type
    };
    Stored Current(const std::string& name);
    // The values by folded name (FoldedValueName), read again first when
    // another process changed the key's file.
    using KnownValues = std::pmr::unordered_map<std::pmr::string, Stored>;
    const KnownValues& Known();
    // Applies one change to the values kept.
    void Keep(const vlk::RegDwordValue& change);
    // Applies the changes to the values kept and hands them to the writer.
    void Queue(std::vector<vlk::RegDwordValue> changes);
    // A DWORD whose index is a server index.
    static bool Valid(const Stored& now);
    // The change that stores the index for a name with that value, if any.
    static std::optional<vlk::RegDwordValue> StoreChange(const std::string& name, const Stored& now,
                                                         std::int32_t index);

    CMappingWriter writer_;
    const std::filesystem::path key_file_;
    // The values kept live in storage of their own, apart from the records
    // of the registrations: the pages of clients that left are then free
    // of them and can go back to the system.
    std::pmr::unsynchronized_pool_resource known_storage_;
    KnownValues known_{&known_storage_};
    std::optional<KeyFileId> known_file_;  // the file known_ was read from or written to
    bool read_ = false;                    // known_ holds the key (it was read once)
};

}  // namespace framehub
