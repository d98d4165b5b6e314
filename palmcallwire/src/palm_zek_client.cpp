// The handheld client behind CreateRpcPalmZekClient: every operation finds
// the handheld's folder in the user registry and works on its set store.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "palmcallwire/dt_rpc_palm_zek.h"
#include "palmcallwire/handheld_folder.h"
#include "palmcallwire/set_names.h"
#include "palmcallwire/set_store.h"

namespace palm {
namespace {

// Results cross the client interface as plain 32-bit numbers, so each store status is handed out
// as its numeric value.
constexpr std::uint32_t Code(StoreStatus status)
{
    return static_cast<std::uint32_t>(status);
}

constexpr std::uint32_t kOk = Code(StoreStatus::Ok);
constexpr std::uint32_t kBadArgument = Code(StoreStatus::BadName);

// A name passed in, found within size bytes.
std::optional<std::string_view> NameArgument(const char* name, std::size_t size = kPalmNameArgumentSize)
{
    if (!name)
        return std::nullopt;
    // strnlen gives size itself when no zero byte lies within size bytes, so that answer means
    // unterminated. The longest name accepted has size - 1 bytes.
    const std::size_t length = strnlen(name, size);
    if (length == size)
        return std::nullopt;
    // The view points into the caller's buffer, so it must not be used once that buffer has been
    // overwritten.
    return std::string_view(name, length);
}

// op(SetStore&) -> StoreResult on the store of the folder set now.
template <typename Op>
std::uint32_t WithStore(Op op)
{
    // The folder is looked up on each call, so one client follows a change of the setting without
    // being created anew.
    const auto folder = HandheldFolder();
    if (!folder)
        return Code(StoreStatus::NoHandheld);
    SetStore store(*folder);
    // Only the status is passed on; the parse problem and the system error in the StoreResult stop
    // here.
    return Code(op(store).status);
}

// The index-th set (1..count).
std::uint32_t SetAt(std::uint16_t index, dt_palm_set& out)
{
    std::vector<dt_palm_set> sets;
    if (const std::uint32_t r = WithStore([&](SetStore& s) { return s.List(sets); }); r != kOk)
        return r;
    // Indexes count from 1 in file order. With three sets, index 3 gives sets[2], while 0 and 4
    // give NotFound and leave out as it was.
    if (index == 0 || index > sets.size())
        return Code(StoreStatus::NotFound);
    out = sets[index - 1];
    return kOk;
}

class PalmZekClient final : public dt_rpc_palm_zek {
public:
    std::uint32_t GetStoreFile(char* buffer, std::uint32_t size) override
    {
        const auto folder = HandheldFolder();
        if (!folder)
            return Code(StoreStatus::NoHandheld);
        const std::string file = SetStore(*folder).file().string();
        // Equal sizes are refused too, because the closing zero byte needs room: a path of 20
        // bytes takes a buffer of at least 21.
        if (!buffer || file.size() >= size)
            return kBadArgument;
        std::memcpy(buffer, file.c_str(), file.size() + 1);
        return kOk;
    }

    std::uint32_t GetSetCount(std::uint16_t* count) override
    {
        if (!count)
            return kBadArgument;
        std::vector<dt_palm_set> sets;
        if (const std::uint32_t r = WithStore([&](SetStore& s) { return s.List(sets); }); r != kOk)
            return r;
        *count = static_cast<std::uint16_t>(sets.size());
        return kOk;
    }

    std::uint32_t DeleteSet(std::uint16_t index, const char* name) override
    {
        std::string target;
        // Index 0 selects by name. Another index is first turned into a name by one read of the
        // store, and the delete then looks for that name under its own lock.
        if (index == 0) {
            const auto given = NameArgument(name);
            if (!given)
                return kBadArgument;
            target = *given;
        } else {
            dt_palm_set set;
            if (const std::uint32_t r = SetAt(index, set); r != kOk)
                return r;
            target = NameOf(set).value_or("");
        }
        return WithStore([&](SetStore& s) { return s.Delete(target); });
    }

    std::uint32_t WriteSet(dt_palm_set set) override
    {
        return WithStore([&](SetStore& s) { return s.Add(set); });
    }

    std::uint32_t ReadSet(std::uint16_t index, char* name, dt_palm_set* set) override
    {
        if (!name || !set)
            return kBadArgument;
        // The result is gathered here first, so a failed call leaves *set as it was.
        dt_palm_set found;
        if (index == 0) {
            // With index 0 the name is input; with another index it is output only, and its former
            // content is not read.
            const auto given = NameArgument(name, kPalmReadNameSize);
            if (!given)
                return kBadArgument;
            if (const std::uint32_t r = WithStore([&](SetStore& s) { return s.Find(*given, found); }); r != kOk)
                return r;
        } else {
            if (const std::uint32_t r = SetAt(index, found); r != kOk)
                return r;
            const std::string stored = NameOf(found).value_or("");
            std::memcpy(name, stored.c_str(), stored.size() + 1);  // at most 33 bytes
        }
        *set = found;
        return kOk;
    }

    std::uint32_t AdaptName(char* name) override
    {
        const auto given = NameArgument(name, kPalmAdaptNameSize);
        if (!given)
            return kBadArgument;
        // The adapted name is a string of its own and no longer than the given one, so it can be
        // copied back over the buffer it came from.
        const std::string adapted = palm::AdaptName(*given);
        std::memcpy(name, adapted.c_str(), adapted.size() + 1);
        return kOk;
    }

    std::uint32_t ReplaceSet(const char* old_name, dt_palm_set set) override
    {
        const auto old = NameArgument(old_name);
        if (!old)
            return kBadArgument;
        return WithStore([&](SetStore& s) { return s.Replace(*old, set); });
    }
};

}  // namespace
}  // namespace palm

extern "C" dt_rpc_palm_zek* CreateRpcPalmZekClient(const char*, const char*, unsigned short, unsigned short)
{
    try {
        return new palm::PalmZekClient;
    } catch (...) {
        // No exception leaves the factory; out of memory gives no client.
        return nullptr;
    }
}

// A change to the factory's signature alone stops the build here instead of breaking callers that
// go through the function pointer type.
static_assert(std::is_same_v<decltype(&CreateRpcPalmZekClient), CreateRpcPalmZekClientFn>);
