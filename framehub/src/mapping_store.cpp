#include "framehub/mapping_store.h"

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

std::int32_t CMappingStore::ReadDefault() const
{
    vlk::RegistryKey key;
    std::uint32_t value = 0;
    if (!OpenKey(kHubKey, key) || key.ReadDword(kDefaultValue, value) != vlk::RegStatus::Ok)
        return 0;
    return IsServerIndex(value) ? static_cast<std::int32_t>(value) : 0;
}

void CMappingStore::WriteDefault(std::int32_t index) const
{
    vlk::RegistryKey key;
    if (OpenKey(kHubKey, key))
        key.WriteDword(kDefaultValue, static_cast<std::uint32_t>(index));
}

std::int32_t CMappingStore::LookUp(const std::string& name) const
{
    vlk::RegistryKey key;
    if (!OpenKey(kClientMappingKey, key) || !key.HasValue(name))
        return 0;
    std::uint32_t value = 0;
    if (key.ReadDword(name, value) != vlk::RegStatus::Ok || !IsServerIndex(value & kIndexBits)) {
        key.DeleteValue(name);
        return 0;
    }
    return static_cast<std::int32_t>(value & kIndexBits);
}

void CMappingStore::Store(const std::string& name, std::int32_t index) const
{
    vlk::RegistryKey key;
    if (!OpenKey(kClientMappingKey, key))
        return;
    std::uint32_t old = 0;
    std::uint32_t value = 0;
    if (key.ReadDword(name, old) == vlk::RegStatus::Ok)
        value = (old & kPinned) | (static_cast<std::uint32_t>(index) & kIndexBits);
    else
        key.DeleteValue(name);
    key.WriteDword(name, value);
}

bool CMappingStore::IsPinned(const std::string& name) const
{
    vlk::RegistryKey key;
    if (!OpenKey(kClientMappingKey, key) || !key.HasValue(name))
        return false;
    std::uint32_t value = 0;
    if (key.ReadDword(name, value) != vlk::RegStatus::Ok) {
        key.DeleteValue(name);
        return false;
    }
    return (value & kPinned) != 0;
}

vlk::RegStatus CMappingStore::StoreForUnpinned(std::int32_t index) const
{
    vlk::RegistryKey key;
    if (!OpenKey(kClientMappingKey, key))
        return vlk::RegStatus::Ok;  // nothing stored, nothing to change
    std::vector<std::string> names;
    if (const auto status = key.EnumValueNames(names); status != vlk::RegStatus::Ok)
        return status;
    for (const auto& name : names) {
        if (!IsPinned(name))
            Store(name, index);
    }
    return vlk::RegStatus::Ok;
}

}  // namespace framehub
