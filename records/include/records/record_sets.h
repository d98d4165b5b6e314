#pragma once
// A record's blocks as parameter sets of its hardware type (range type 7),
// for the tables that show and print them. A record without a block after
// the write (a read, a failed write) shows the block it has on both sides.

#include "model/parameter_block.h"
#include "records/record.h"

namespace records {

vlk::dt_parameter AsSet(const Block& block, std::int32_t hardware_type);

// The block as found, else the one as left; all zero when it has neither.
vlk::dt_parameter FoundSet(const Record& record);
// The block as left, else the one as found.
vlk::dt_parameter LeftSet(const Record& record);

}  // namespace records
