/*
 * Decides which rows the parameter view and the trip view show for a hardware type, and supplies
 * their cell texts. Each view has a table of row groups, and each group carries a rule that
 * accepts or rejects the type. Collect joins the accepted groups in table order, so that order is
 * also the order on screen. The cell functions pass most requests on to CParaCalc and handle just
 * the cases where the view differs from its table.
 */
#include "model/view_rows.h"

#include <array>
#include <initializer_list>

namespace vlk {
namespace {

// A group of rows and the hardware types that show it.
struct RowGroup {
    // A group holds at most four rows. The tables are constexpr, so a fifth would write past the
    // array during constant evaluation and fail to compile.
    constexpr RowGroup(std::initializer_list<int> list, bool (*rule)(std::int32_t)) : shown(rule)
    {
        for (int row : list)
            rows[count++] = row;
    }
    // Unused slots stay 0, which reads like a row number, so go by count and not by the array's
    // size.
    std::array<int, 4> rows{};
    std::size_t count = 0;
    bool (*shown)(std::int32_t hardware_type);
};

bool Always(std::int32_t) { return true; }
bool IsBaseCurrentType(std::int32_t t) { return t == hardware::kQolBaseCurrent; }
bool NotBaseCurrentType(std::int32_t t) { return t != hardware::kQolBaseCurrent; }
bool HasEarth(std::int32_t t) { return HasEarthCurrent(t); }
bool SecondFamily(std::int32_t t) { return IsSecondFamily(t); }
bool NotSecondFamily(std::int32_t t) { return !IsSecondFamily(t); }
// Trip views show the earth rows unless the type is known to lack them, so a
// relay that did not report its type (0) shows them too.
bool NotWithoutEarth(std::int32_t t) { return t != hardware::kZek11 && t != hardware::kZek123; }

// A base-current type gains kBaseCurrent and loses both I>> rows.
constexpr RowGroup kParameterGroups[] = {
    {{param_row::kRatedCurrent}, Always},
    {{param_row::kBaseCurrent}, IsBaseCurrentType},
    {{param_row::kCharacteristic, param_row::kFactorI1, param_row::kTimeI1}, Always},
    {{param_row::kFactorI2, param_row::kTimeI2}, NotBaseCurrentType},
    {{param_row::kFactorIe1, param_row::kTimeIe1}, HasEarth},
    {{param_row::kEarthCharacteristic, param_row::kFactorIe2, param_row::kTimeIe2}, SecondFamily},
};

// The second family and the other types show different flag rows, while the phase currents appear
// for each type. For kZek11 both kTripIe1 and kCurrentEarth drop out.
constexpr RowGroup kTripGroups[] = {
    {{trip_row::kTripI1}, Always},
    {{trip_row::kTripI2}, NotBaseCurrentType},
    {{trip_row::kTripIe1}, NotWithoutEarth},
    {{trip_row::kTripIe2, trip_row::kPhaseCharacteristic, trip_row::kEarthCharacteristic,
      trip_row::kExternalSecond},
     SecondFamily},
    {{trip_row::kInverse, trip_row::kExternal}, NotSecondFamily},
    {{kTripSeparator}, Always},
    {{trip_row::kCurrentL1, trip_row::kCurrentL2, trip_row::kCurrentL3}, Always},
    {{trip_row::kCurrentEarth}, NotWithoutEarth},
};

// N is deduced from the table, so a new group needs no change here.
template <std::size_t N>
std::vector<int> Collect(const RowGroup (&groups)[N], std::int32_t hardware_type)
{
    std::vector<int> rows;
    for (const RowGroup& g : groups)
        if (g.shown(hardware_type))
            rows.insert(rows.end(), g.rows.begin(), g.rows.begin() + g.count);
    return rows;
}

}  // namespace

// The tripping curves use this list too: hiding a factor row here also removes its stage from the
// curves.
std::vector<int> ParameterViewRows(std::int32_t hardware_type)
{
    return Collect(kParameterGroups, hardware_type);
}

std::string ParameterViewCell(const CParaCalc& calc, const dt_parameter& block, int row, int column)
{
    // The table gives "---" as the pick-up of some stages that are off; the view leaves it empty.
    if (column == column::kPickup && calc.IsStageOff(block, row))
        return "";
    return calc.FormatParameter(block, row, column);
}

std::vector<int> TripViewRows(std::int32_t hardware_type)
{
    return Collect(kTripGroups, hardware_type);
}

std::string TripViewCell(const CParaCalc& calc, const TripValueRecord& record, int row, int column,
                         std::int32_t range_type)
{
    // The separator is no trip value, so it is answered before the formatter sees it: a marker in
    // the name column, nothing in the others.
    if (row == kTripSeparator)
        return column == column::kName ? std::string(kSingleRuleMarker) : "";
    return calc.FormatTripValue(record, row, column, range_type);
}

}  // namespace vlk
