#pragma once
// Set names: how the handheld stores them (1..32 bytes in a 33-byte field),
// how a longer name is adapted, and the file name a set takes on the PC.
// Names are bytes; UTF-8 is kept whole where a name is cut. No Qt here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "palmcallwire/dt_rpc_palm_zek.h"

namespace palm {

inline constexpr std::size_t kMaxNameBytes = sizeof(dt_palm_set::name) - 1;

// 1..32 bytes without a zero byte.
bool IsStorableName(std::string_view name);

// The name as the handheld stores it: the first 32 bytes, one to three
// bytes fewer where the cut would fall inside a UTF-8 character.
std::string AdaptName(std::string_view name);

// The name in a set's field, up to its zero byte; nullopt when the field
// holds none.
std::optional<std::string> NameOf(const dt_palm_set& set);

// Puts a storable name into the field, zero-filled behind it; false (and
// the set unchanged) for a name that IsStorableName refuses.
bool SetName(dt_palm_set& set, std::string_view name);

// The file name a set takes inside a PC folder: the set's name as it is,
// or nullopt when it cannot stay inside the folder ("", ".", "..", or a
// name with '/' or a zero byte).
std::optional<std::string> PcFileName(std::string_view set_name);

}  // namespace palm
