#include "tables.h"

#include "model/set_tables.h"
#include "model/view_rows.h"

namespace zekctl {

namespace {

constexpr const char* kHardwareTypeRow = "Hardware Typ";

}  // namespace

std::string ParameterTable(const vlk::dt_parameter& block, bool csv)
{
    const vlk::CParaCalc calc;
    if (csv)
        return vlk::ParameterCsv(calc, block);
    std::string text;
    for (int row : vlk::ParameterViewRows(block.hardware_type)) {
        text += vlk::ParameterViewCell(calc, block, row, vlk::column::kName) + "\t" +
                vlk::ParameterViewCell(calc, block, row, vlk::column::kValue) + "\t" +
                vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup) + "\n";
    }
    return text;
}

std::string TripTable(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type,
                      bool csv)
{
    const vlk::CParaCalc calc;
    if (csv)
        return vlk::TripCsv(calc, record, hardware_type, range_type);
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
    for (vlk::ComparedRow& row : vlk::CompareSets(vlk::CParaCalc(), first, second, kHardwareTypeRow))
        if (row.differs)
            rows.push_back({std::move(row.name), std::move(row.first), std::move(row.second)});
    return rows;
}

}  // namespace zekctl
