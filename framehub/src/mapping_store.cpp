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
    : writer_(vlk::RegHive::CurrentUser, kClientMappingKey, std::move(report))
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
    return OpenKey(kHubKey, key) && key.WriteDword(kDefaultValue, static_cast<std::uint32_t>(index)) == vlk::RegStatus::Ok;
}

CMappingStore::Stored CMappingStore::Current(const std::string& name) const
{
    if (const auto pending = writer_.Pending(name))
        return {pending->has_value(), *pending};
    vlk::RegistryKey key;
    std::uint32_t value = 0;
    if (!OpenKey(kClientMappingKey, key))
        return {};
    switch (key.ReadDword(name, value)) {
    case vlk::RegStatus::Ok: return {true, value};
    case vlk::RegStatus::WrongType: return {true, std::nullopt};
    default: return {};
    }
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
        writer_.Queue({std::move(*change)});
    return default_index;
}

std::optional<vlk::RegDwordValue> CMappingStore::StoreChange(const std::string& name, const Stored& now,
                                                             std::int32_t index)
{
    if (!now.dword)
        return vlk::RegDwordValue{name, 0u};  // first seen, or not a DWORD: follows the default
    const std::uint32_t value = (*now.dword & kPinned) | (static_cast<std::uint32_t>(index) & kIndexBits);
    if (value == *now.dword)
        return std::nullopt;
    return vlk::RegDwordValue{name, value};
}

void CMappingStore::Store(const std::string& name, std::int32_t index)
{
    if (auto change = StoreChange(name, Current(name), index))
        writer_.Queue({std::move(*change)});
}

vlk::RegStatus CMappingStore::StoreForUnpinned(std::int32_t index)
{
    vlk::RegistryKey key;
    if (!OpenKey(kClientMappingKey, key))
        return vlk::RegStatus::Ok;  // nothing stored, nothing to change
    std::vector<vlk::RegDwordValue> values;
    if (const auto status = key.ReadDwords(values); status != vlk::RegStatus::Ok)
        return status;
    // Changes not yet written count as stored: they replace what the key
    // holds, and a name deleted there is gone.
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < values.size(); ++i)
        position.emplace(FoldedValueName(values[i].name), i);
    std::vector<bool> gone(values.size(), false);
    for (auto& change : writer_.AllPending()) {
        const auto found = position.find(FoldedValueName(change.name));
        if (found != position.end()) {
            values[found->second].value = change.value;
            gone[found->second] = !change.value;
        } else if (change.value) {
            values.push_back(std::move(change));
            gone.push_back(false);
        }
    }
    std::vector<vlk::RegDwordValue> changes;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool pinned = values[i].value && (*values[i].value & kPinned) != 0;
        if (gone[i] || pinned)
            continue;
        if (auto change = StoreChange(values[i].name, {true, values[i].value}, index))
            changes.push_back(std::move(*change));
    }
    writer_.Queue(std::move(changes));
    return vlk::RegStatus::Ok;
}

void CMappingStore::Flush()
{
    writer_.Flush();
}

}  // namespace framehub
