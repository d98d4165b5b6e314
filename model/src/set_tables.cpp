/*
 * Turns parameter sets and trip records into CSV text and compares two sets row by row. The cell
 * texts come from the view functions, so the output follows what those return; SplitShownValue
 * then parts each value from its unit, and Field quotes what would break the format. CompareSets
 * takes its cells from the same source but leaves them whole.
 */
#include "model/set_tables.h"

#include "model/view_rows.h"

namespace vlk {
namespace {

constexpr const char* kHeader = "name,value,unit,pickup,pickup_unit";
constexpr const char* kLineEnd = "\r\n";

std::string Field(const std::string& text)
{
    // Only a separator, quote or line break forces quoting, and inner quotes are doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    // A text of blanks alone has to leave here, as substr would throw with npos as its start.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Line(const std::string& name, const std::string& shown, const std::string& pickup)
{
    const auto [value, unit] = SplitShownValue(shown);
    const auto [pickup_value, pickup_unit] = SplitShownValue(pickup);
    return Field(name) + "," + Field(value) + "," + Field(unit) + "," + Field(pickup_value) + "," +
           Field(pickup_unit) + kLineEnd;
}

}  // namespace

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + Field(fields[i]);
    return line + kLineEnd;
}

std::pair<std::string, std::string> SplitShownValue(const std::string& shown)
{
    const std::string text = Trim(shown);
    const auto blank = text.find(' ');
    // Splits only where everything before the first blank is a digit, point or minus: "12.5 [A]"
    // gives "12.5" and "A", while "not used" stays whole with an empty unit.
    if (blank == std::string::npos || text.find_first_not_of("0123456789.-") < blank)
        return {text, ""};
    std::string unit = Trim(text.substr(blank));
    if (unit.size() > 2 && unit.front() == '[' && unit.back() == ']')
        unit = Trim(unit.substr(1, unit.size() - 2));
    return {text.substr(0, blank), unit};
}

std::string ParameterCsv(const CParaCalc& calc, const dt_parameter& block)
{
    std::string csv = std::string(kHeader) + kLineEnd;
    for (int row : ParameterViewRows(block.hardware_type))
        csv += Line(ParameterViewCell(calc, block, row, column::kName),
                    ParameterViewCell(calc, block, row, column::kValue),
                    ParameterViewCell(calc, block, row, column::kPickup));
    return csv;
}

std::string TripCsv(const CParaCalc& calc, const TripValueRecord& record, std::int32_t hardware_type,
                    std::int32_t range_type)
{
    std::string csv = std::string(kHeader) + kLineEnd;
    // The empty pickup still yields two empty fields, so each line keeps the header's five
    // columns.
    for (int row : TripViewRows(hardware_type))
        if (row != kTripSeparator)
            csv += Line(TripViewCell(calc, record, row, column::kName, range_type),
                        TripViewCell(calc, record, row, column::kValue, range_type), "");
    return csv;
}

std::vector<ComparedRow> CompareSets(const CParaCalc& calc, const dt_parameter& first, const dt_parameter& second,
                                     const std::string& hardware_row)
{
    std::vector<ComparedRow> rows;
    if (first.hardware_type != second.hardware_type)
        rows.push_back({hardware_row, std::to_string(first.hardware_type), std::to_string(second.hardware_type), true});
    // The first set's type picks the rows for both columns, so swapping the sets can change the
    // list.
    for (int row : ParameterViewRows(first.hardware_type)) {
        ComparedRow compared{ParameterViewCell(calc, first, row, column::kName),
                             ParameterViewCell(calc, first, row, column::kValue),
                             ParameterViewCell(calc, second, row, column::kValue)};
        // Compares the shown texts, not the stored bytes: two codes displayed alike count as
        // equal.
        compared.differs = compared.first != compared.second;
        rows.push_back(std::move(compared));
    }
    return rows;
}

}  // namespace vlk
