#pragma once
// Which rows the parameter view and the trip-value view show for a hardware
// type, in which order, and the texts of their cells. Shared by the views,
// the print export and zekctl.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/para_calc.h"

namespace vlk {

// A list row whose first-column text is one of these is drawn, printed and
// exported as a rule line.
inline constexpr std::string_view kSingleRuleMarker = "--------";
inline constexpr std::string_view kDoubleRuleMarker = "========";

// Parameter-table row numbers in display order.
std::vector<int> ParameterViewRows(std::int32_t hardware_type);

// A cell as the view shows it: columns 0 and 1 as CParaCalc gives them;
// column 2 the pick-up current of a factor row whose stage is on, else "".
std::string ParameterViewCell(const CParaCalc& calc, const dt_parameter& block, int row, int column);

// Trip-table row numbers in display order; kTripSeparator marks the rule
// line between the causes and the currents.
inline constexpr int kTripSeparator = -1;
std::vector<int> TripViewRows(std::int32_t hardware_type);

// A cell of the trip view: the separator row has the single-rule marker in
// column 0 and "" in column 1; others as CParaCalc gives them.
std::string TripViewCell(const CParaCalc& calc, const TripValueRecord& record, int row, int column,
                         std::int32_t range_type);

}  // namespace vlk
