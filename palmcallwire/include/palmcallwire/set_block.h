#pragma once
// Between a handheld set and a parameter block: the handheld keeps bytes
// 0..7 of the block (rated current, characteristic, I>, tI>, I>>, tI>>,
// Ie>, tIe>) and a name. No Qt here.

#include <string_view>

#include "model/parameter_block.h"
#include "palmcallwire/dt_rpc_palm_zek.h"

namespace palm {

// The set's bytes into block bytes 0..7; the range type becomes 7 (relative)
// and the hardware type 3. Bytes 8..15 stay as they were.
void CopySetInto(const dt_palm_set& set, vlk::dt_parameter& block);

// A set of that name with block bytes 0..7, spare bytes zero; false (out
// unchanged) for a name the handheld cannot store (set_names.h).
bool MakeSet(std::string_view name, const vlk::dt_parameter& block, dt_palm_set& out);

}  // namespace palm
