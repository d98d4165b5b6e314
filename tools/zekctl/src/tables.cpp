#include "tables.h"

#include "model/view_rows.h"

namespace zekctl {

namespace {

constexpr const char* kHardwareTypeRow = "Hardware Typ";

}  // namespace

std::string ParameterTable(const vlk::dt_parameter& block)
{
    const vlk::CParaCalc calc;
    std::string text;
    for (int row : vlk::ParameterViewRows(block.hardware_type)) {
        text += vlk::ParameterViewCell(calc, block, row, vlk::column::kName) + "\t" +
                vlk::ParameterViewCell(calc, block, row, vlk::column::kValue) + "\t" +
                vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup) + "\n";
    }
    return text;
}

std::string TripTable(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type)
{
    const vlk::CParaCalc calc;
    std::string text;
    for (int row : vlk::TripViewRows(hardware_type)) {
        text += vlk::TripViewCell(calc, record, row, vlk::column::kName, range_type) + "\t" +
                vlk::TripViewCell(calc, record, row, vlk::column::kValue, range_type) + "\n";
    }
    return text;
}

std::vector<RowDifference> DifferingRows(const vlk::dt_parameter& first, const vlk::dt_parameter& second)
{
    std::vector<RowDifference> rows;
    if (first.hardware_type != second.hardware_type)
        rows.push_back({kHardwareTypeRow, std::to_string(first.hardware_type), std::to_string(second.hardware_type)});
    const vlk::CParaCalc calc;
    for (int row : vlk::ParameterViewRows(first.hardware_type)) {
        std::string a = vlk::ParameterViewCell(calc, first, row, vlk::column::kValue);
        std::string b = vlk::ParameterViewCell(calc, second, row, vlk::column::kValue);
        if (a != b)
            rows.push_back({vlk::ParameterViewCell(calc, first, row, vlk::column::kName), std::move(a), std::move(b)});
    }
    return rows;
}

}  // namespace zekctl
