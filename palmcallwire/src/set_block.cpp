/*
 * Copies the parameter block of a set into a vlk parameter with fixed range and hardware types,
 * and back into a set under a storable name.
 */
#include "palmcallwire/set_block.h"

#include <algorithm>

#include "palmcallwire/set_names.h"

namespace palm {

void CopySetInto(const dt_palm_set& set, vlk::dt_parameter& block)
{
    std::copy(std::begin(set.block), std::end(set.block), block.block.begin());
    block.range_type = vlk::range::kRelative;
    block.hardware_type = vlk::hardware::kZek11Earth;
}

bool MakeSet(std::string_view name, const vlk::dt_parameter& block, dt_palm_set& out)
{
    dt_palm_set set{};
    if (!SetName(set, name))
        return false;
    std::copy_n(block.block.begin(), sizeof set.block, set.block);
    // out is written only once the name has been accepted.
    out = set;
    return true;
}

}  // namespace palm
