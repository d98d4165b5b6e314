#pragma once
// The two states between which the saver switches the handheld's store: the
// middle of three sets saved under a new name and block and back, so that
// every record byte of the two differs and a torn file matches neither.

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "palmcallwire/dt_rpc_palm_zek.h"
#include "palmcallwire/set_names.h"

namespace saved_palm_sets {

inline dt_palm_set Set(const std::string& name, std::uint8_t fill)
{
    dt_palm_set set{};
    palm::SetName(set, name);
    std::memset(set.block, fill, sizeof set.block);
    return set;
}

inline std::array<dt_palm_set, 2> Versions()
{
    return {Set("Mitte", 0x11), Set("Mitte nach dem Speichern", 0xEE)};
}

// The store in each state, set by set.
inline std::vector<dt_palm_set> State(int version)
{
    return {Set("Links", 0x01), Versions()[version], Set("Rechts", 0x03)};
}

}  // namespace saved_palm_sets
