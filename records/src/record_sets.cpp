/*
 * Turns a record's stored block into a parameter set marked with a relative range.
 */
#include "records/record_sets.h"

namespace records {

vlk::dt_parameter AsSet(const Block& block, std::int32_t hardware_type)
{
    vlk::dt_parameter set;
    set.block = block;
    set.hardware_type = hardware_type;
    set.range_type = vlk::range::kRelative;
    return set;
}

vlk::dt_parameter FoundSet(const Record& record)
{
    // Without as_found, as_left stands in; with neither, the set carries a value-initialised
    // Block.
    return AsSet(record.as_found.value_or(record.as_left.value_or(Block{})), record.hardware_type);
}

vlk::dt_parameter LeftSet(const Record& record)
{
    return AsSet(record.as_left.value_or(record.as_found.value_or(Block{})), record.hardware_type);
}

}  // namespace records
