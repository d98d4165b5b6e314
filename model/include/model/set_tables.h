#pragma once
// A set's table in forms for other programs and for comparing: comma
// separated values (one row per setting: name, value, unit, pick-up; the
// value and unit as the view shows them, split), and two sets row by row
// with the rows that differ. No Qt here.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/para_calc.h"
#include "model/trip_values.h"

namespace vlk {

// "name,value,unit,pickup,pickup_unit" and one line per row of the block's
// hardware type, each value apart from its unit; fields with a comma, a
// quote or a line break are quoted. Lines end
// with "\r\n", as spreadsheet programs expect.
std::string ParameterCsv(const CParaCalc& calc, const dt_parameter& block);
// The same for a trip record (no pick-up; the rule line left out).
std::string TripCsv(const CParaCalc& calc, const TripValueRecord& record, std::int32_t hardware_type,
                     std::int32_t range_type);

// One line of comma-separated values, fields quoted where they must be,
// ending with "\r\n".
std::string CsvLine(const std::vector<std::string>& fields);

// A value as the view shows it ("1.20   x Is", "0.50   [ s ]", "EXIT")
// split into the number and its unit without brackets ("1.20", "x Is");
// a text that starts with no number is the value, with no unit.
std::pair<std::string, std::string> SplitShownValue(const std::string& shown);

struct ComparedRow {
    std::string name;    // as the first set shows it
    std::string first;   // the value texts
    std::string second;
    bool differs = false;
};

// Every row of the first set's hardware type; when the hardware types
// differ, that comes first as a row of its own named hardware_row.
std::vector<ComparedRow> CompareSets(const CParaCalc& calc, const dt_parameter& first, const dt_parameter& second,
                                     const std::string& hardware_row);

}  // namespace vlk
