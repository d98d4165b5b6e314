#pragma once
// The program's tables as text: one row a line, columns separated by a tab,
// in the rows and texts of the parameter view and the trip-value view.

#include <cstdint>
#include <string>
#include <vector>

#include "model/parameter_block.h"
#include "model/trip_values.h"

namespace zekctl {

// Name, value and pick-up current of every row of the block's hardware type;
// with csv the same as comma-separated values with the units apart.
std::string ParameterTable(const vlk::dt_parameter& block, bool csv = false);

// Name and value of every row of the trip view of a hardware type (with
// csv: comma-separated, the rule line left out).
std::string TripTable(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type,
                      bool csv = false);

// One row in which two sets differ: the row's name (as the first set shows
// it) and the value texts of both.
struct RowDifference {
    std::string name;
    std::string first;
    std::string second;
};

// The rows of the first set's hardware type whose value texts differ; a
// difference of the hardware types comes first, as a row of its own.
std::vector<RowDifference> DifferingRows(const vlk::dt_parameter& first, const vlk::dt_parameter& second);

}  // namespace zekctl
