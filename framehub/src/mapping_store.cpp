#include "framehub/mapping_store.h"

#include <unordered_map>
#include <vector>

#include "framehub/server_kinds.h"

namespace framehub {

namespace {

constexpr std::uint32_t kIndexBits = ~CMappingStore::kPinned;

bool OpenKey(const char* path, vlk::RegistryKey& key)
{
    return vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, path, true, key) == vlk::RegStatus::Ok;
}

}  // namespace

CMappingStore::CMappingStore(CMappingWriter::Reporter report)
    : writer_(vlk::RegHive::CurrentUser, kClientMappingKey, std::move(report)),
      key_file_(vlk::KeyFilePath(vlk::RegHive::CurrentUser, kClientMappingKey))
{
}

std::int32_t CMappingStore::ReadDefault() const
{
    vlk::RegistryKey key;
    std::uint32_t value = 0;
    if (!OpenKey(kHubKey, key) || key.ReadDword(kDefaultValue, value) != vlk::RegStatus::Ok)
        return 0;
    return IsServerIndex(value) ? static_cast<std::int32_t>(value) : 0;
}

bool CMappingStore::WriteDefault(std::int32_t index) const
{
    vlk::RegistryKey key;
    return OpenKey(kHubKey, key) &&
           key.WriteDword(kDefaultValue, static_cast<std::uint32_t>(index)) == vlk::RegStatus::Ok;
}

const CMappingStore::KnownValues& CMappingStore::Known()
{
    // The file is looked at before the writer is asked: a write that ends
    // in between leaves the file it reports.
    const auto now = KeyFileIdOf(key_file_);
    if (read_ && now == known_file_)
        return known_;
    if (read_ && writer_.MayHaveWritten(now)) {
        // The writer's own change, applied here already; a file that another
        // write replaces is looked at again. (A change that another process
        // made while the writer wrote counts from the next change of the
        // file on.)
        known_file_ = now;
        return known_;
    }
    vlk::RegistryKey key;
    std::vector<vlk::RegDwordValue> values;
    if (!OpenKey(kClientMappingKey, key) || key.ReadDwords(values) != vlk::RegStatus::Ok)
        values.clear();  // read as empty, and again next time
    else
        read_ = true;
    known_file_ = now;
    known_.clear();
    for (auto& value : values)
        Keep(value);
    // Changes not written yet replace what the file holds.
    for (const auto& change : writer_.AllPending())
        Keep(change);
    return known_;
}

void CMappingStore::Keep(const vlk::RegDwordValue& change)
{
    std::pmr::string folded(FoldedValueName(change.name), &known_storage_);
    if (change.value)
        known_.insert_or_assign(std::move(folded), Stored{true, change.value});
    else
        known_.erase(folded);
}

void CMappingStore::Queue(std::vector<vlk::RegDwordValue> changes)
{
    for (const auto& change : changes)
        Keep(change);
    writer_.Queue(std::move(changes));
}

CMappingStore::Stored CMappingStore::Current(const std::string& name)
{
    const auto& known = Known();
    const auto found = known.find(std::pmr::string(FoldedValueName(name), &known_storage_));
    return found == known.end() ? Stored{} : found->second;
}

bool CMappingStore::Valid(const Stored& now)
{
    return now.dword && IsServerIndex(*now.dword & kIndexBits);
}

std::int32_t CMappingStore::ServerFor(const std::string& name, std::int32_t default_index)
{
    Stored now = Current(name);
    if (Valid(now) && (*now.dword & kIndexBits) != 0)
        return static_cast<std::int32_t>(*now.dword & kIndexBits);
    if (!Valid(now))
        now = {};  // no DWORD or no server index: stored anew as 0
    if (auto change = StoreChange(name, now, default_index))
        Queue({std::move(*change)});
    return default_index;
}

std::optional<vlk::RegDwordValue> CMappingStore::StoreChange(const std::string& name, const Stored& now,
                                                             std::int32_t index)
{
    if (!now.dword)
        return vlk::RegDwordValue{name, 0u};  // first seen, or not a DWORD: follows the default
    // The pin survives a new index: kPinned with index 1 becomes kPinned with index 2.
    const std::uint32_t value = (*now.dword & kPinned) | (static_cast<std::uint32_t>(index) & kIndexBits);
    if (value == *now.dword)
        return std::nullopt;
    return vlk::RegDwordValue{name, value};
}

void CMappingStore::Store(const std::string& name, std::int32_t index)
{
    if (auto change = StoreChange(name, Current(name), index))
        Queue({std::move(*change)});
}

vlk::RegStatus CMappingStore::StoreForUnpinned(std::int32_t index)
{
    vlk::RegistryKey key;
    if (!OpenKey(kClientMappingKey, key))
        return vlk::RegStatus::Ok;  // nothing stored, nothing to change
    const auto& known = Known();
    if (!read_) {
        // The names could not be listed: say why.
        std::vector<vlk::RegDwordValue> values;
        if (const auto status = key.ReadDwords(values); status != vlk::RegStatus::Ok)
            return status;
    }
    // A name not written yet keeps the spelling it was registered with.
    std::unordered_map<std::string, std::string> spelled;
    for (auto& change : writer_.AllPending())
        spelled.emplace(FoldedValueName(change.name), std::move(change.name));
    std::vector<vlk::RegDwordValue> changes;
    for (const auto& [folded, now] : known) {
        const bool pinned = now.dword && (*now.dword & kPinned) != 0;
        if (pinned)
            continue;
        const std::string plain(folded);
        const auto name = spelled.find(plain);
        if (auto change = StoreChange(name == spelled.end() ? plain : name->second, now, index))
            changes.push_back(std::move(*change));
    }
    Queue(std::move(changes));
    return vlk::RegStatus::Ok;
}

void CMappingStore::Flush()
{
    writer_.Flush();
}

}  // namespace framehub
