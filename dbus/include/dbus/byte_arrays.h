#pragma once
// Byte arrays ("ay") in one array call each way. sdbus-c++ 1.x appends and
// reads a std::vector<std::uint8_t> one element at a time, which costs tens
// of microseconds for a 1032-byte frame block; these overloads take the
// whole array with sd_bus_message_append_array / sd_bus_message_read_array.
// The wire form is the same, so callers that build their arrays element by
// element and ours read each other's messages.
//
// Every header that the interface generator writes includes this one first
// (dbus/CMakeLists.txt), so each translation unit that (de)serialises an
// "ay" through sdbus-c++ sees these overloads: a non-template overload in
// namespace sdbus wins over its generic vector template wherever the
// argument-dependent lookup of a template instance finds it.

#include <sdbus-c++/Error.h>
#include <sdbus-c++/Message.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <vector>

namespace vlkbus::detail {

// The sd-bus message inside an sdbus::Message, and its failure flag: what a
// derived class may reach, taken through pointers to members.
struct MessageAccess : sdbus::Message {
    static sd_bus_message* Raw(sdbus::Message& message)
    {
        return static_cast<sd_bus_message*>(message.*(&MessageAccess::msg_));
    }
    static void MarkEnd(sdbus::Message& message) { message.*(&MessageAccess::ok_) = false; }
};

}  // namespace vlkbus::detail

namespace sdbus {

inline Message& operator<<(Message& msg, const std::vector<std::uint8_t>& items)
{
    const int r = sd_bus_message_append_array(vlkbus::detail::MessageAccess::Raw(msg), 'y', items.data(),
                                              items.size());
    if (r < 0)
        throw sdbus::createError(-r, "Failed to serialize a byte array");
    return msg;
}

inline Message& operator>>(Message& msg, std::vector<std::uint8_t>& items)
{
    const void* data = nullptr;
    std::size_t size = 0;
    const int r = sd_bus_message_read_array(vlkbus::detail::MessageAccess::Raw(msg), 'y', &data, &size);
    if (r > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        items.insert(items.end(), bytes, bytes + size);
        return msg;
    }
    if (r == 0) {  // the end of the enclosing container, as the generic reader reports it
        vlkbus::detail::MessageAccess::MarkEnd(msg);
        return msg;
    }
    // Not a byte array here, or a message in the other byte order: the
    // generic reader reports it as it always did.
    return operator>> <std::uint8_t>(msg, items);
}

}  // namespace sdbus
