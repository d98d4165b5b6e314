#pragma once
// The program's tables as text: one row a line, columns separated by a tab,
// in the rows and texts of the parameter view and the trip-value view.

#include <cstdint>
#include <string>
#include <vector>

#include "model/parameter_block.h"
#include "arguments.h"
#include "model/trip_values.h"

namespace zekctl {

// How a table is printed: tab-separated text, comma-separated values with
// the units apart, or JSON (below).
enum class TableFormat { Text, Csv, Json };

// A JSON string: quotes, backslashes and control characters escaped; other
// bytes (UTF-8) as they are.
std::string JsonString(const std::string& text);

// The format that --csv or --json asks for.
TableFormat FormatOption(const Arguments& args);

// Name, value and pick-up current of every row of the block's hardware type.
std::string ParameterTable(const vlk::dt_parameter& block, TableFormat format = TableFormat::Text);

// Name and value of every row of the trip view of a hardware type (the
// rule line left out of CSV and JSON).
std::string TripTable(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type,
                      TableFormat format = TableFormat::Text);

// JSON is an array of objects, one a row: "row" (the row's number, which
// zekctl set takes), "name", "value" and "unit" (the value and its unit as
// the CSV splits them: a number where the value is one, else its text such
// as "EXIT"), "shown" (the value as the table shows it) and, for the
// parameter table, "pickup" and "pickup_unit" (a number and its unit, null
// and "" for a row without a pick-up current).

// A JSON string: quotes, backslashes and control characters escaped; other
// bytes (UTF-8) as they are.
std::string JsonString(const std::string& text);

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
