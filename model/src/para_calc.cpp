#include "model/para_calc.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "model/value_conversion.h"

namespace vlk {
namespace {

// String numbers of the texts used here.
namespace text {
constexpr std::uint32_t kExit = 1462;
constexpr std::uint32_t kFactorA = 1464;  // "Faktor (a)": the time byte of an inverse stage
constexpr std::uint32_t kTrip = 1480;     // "Ausloesung"
constexpr std::uint32_t kUnitAmpere = 1490;
constexpr std::uint32_t kUnitTimesIs = 1491;
constexpr std::uint32_t kUnitSeconds = 1492;
constexpr std::uint32_t kUnitTimesIMin = 57369;
constexpr std::uint32_t kRelativeSuffix = 57436;  // " relativ"
constexpr std::uint32_t kCharacteristics[] = {1467, 1468, 1469, 1470, 1471, 1472, 1473, 57368};
}  // namespace text

// The largest size_t, which is no valid index: test for it before using the field to index the
// block.
constexpr std::size_t kNoByte = static_cast<std::size_t>(-1);

enum class RowKind { RatedCurrent, Characteristic, Factor, Time };

// How one row of the parameter table reads its byte.
struct ParameterRow {
    RowKind kind;
    std::size_t byte;
    std::uint32_t name;
    double (*scale)(std::uint8_t);  // factor and time rows
    // Time rows: the characteristic byte that makes this a multiplier "a"
    // when not 0. Factor rows: unused.
    std::size_t characteristic;
    const char* off_pickup;         // factor rows: pick-up text of a stage that is off
};

constexpr ParameterRow kParameterRows[] = {
    {RowKind::RatedCurrent, param_byte::kRatedCurrent, 1459, nullptr, kNoByte, ""},
    {RowKind::Characteristic, param_byte::kCharacteristic, 1460, nullptr, kNoByte, ""},
    {RowKind::Factor, param_byte::kFactorI1, 1461, FactorA, kNoByte, ""},
    {RowKind::Time, param_byte::kTimeI1, 1463, TimeT1, param_byte::kCharacteristic, ""},
    {RowKind::Factor, param_byte::kFactorI2, 1465, FactorB, kNoByte, "---"},
    {RowKind::Time, param_byte::kTimeI2, 1466, TimeT2, kNoByte, ""},
    {RowKind::Factor, param_byte::kFactorIe1, 1493, FactorC, kNoByte, ""},
    {RowKind::Time, param_byte::kTimeIe1, 1494, TimeT3, param_byte::kEarthCharacteristic, ""},
    {RowKind::Characteristic, param_byte::kEarthCharacteristic, 1496, nullptr, kNoByte, ""},
    {RowKind::Factor, param_byte::kFactorIe2, 1484, FactorB, kNoByte, "---"},
    {RowKind::Time, param_byte::kTimeIe2, 131, TimeT3, kNoByte, ""},
    {RowKind::Factor, param_byte::kFactorI2, 102, FactorB, kNoByte, "---"},
};
static_assert(std::size(kParameterRows) == param_row::kLast + 1);

// One row of the trip-value table: a flag or a current.
struct TripRow {
    std::uint32_t name;
    std::uint32_t cause;  // 0: the name stands alone; else "name cause"
    int flag_bit;         // -1 for a current row
    int current;          // -1 for a flag row
};

// Indexed by trip_row number, so the order matters here too. Bits 3 and 4 each serve two rows
// under different names.
constexpr TripRow kTripRows[] = {
    {text::kTrip, 1481, 0, -1}, {text::kTrip, 1482, 1, -1}, {text::kTrip, 1483, 2, -1},
    {text::kTrip, 1484, 3, -1}, {1460, 0, 3, -1},           {1460, 0, 4, -1},
    {1496, 0, 5, -1},           {1485, 0, 4, -1},           {1485, 0, 6, -1},
    {1486, 0, -1, 0},           {1487, 0, -1, 1},           {1488, 0, -1, 2},
    {1489, 0, -1, 3},
};
static_assert(std::size(kTripRows) == trip_row::kLast + 1);

// "%.2f", always with a '.'.
std::string Fixed2(double value)
{
    std::array<char, 64> buffer;
    // to_chars ignores the locale, so a locale with a decimal comma cannot change the output.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 2);
    return std::string(buffer.data(), result.ptr);
}

bool IsMultiplierRow(const ParameterRow& r, const dt_parameter& block)
{
    return r.kind == RowKind::Time && r.characteristic != kNoByte && block.block[r.characteristic] != 0;
}

}  // namespace

CParaCalc::CParaCalc(const ResourceTable& texts) : texts_(texts), off_code_(kOffCode) {}

std::string CParaCalc::FormatParameter(const dt_parameter& block, int row, int column) const
{
    // The column is judged first: a bad column gives an empty text even when the row is bad too,
    // while a bad row alone gives "---".
    if (column < column::kName || column > column::kPickup)
        return "";
    if (row < 0 || row > param_row::kLast)
        return "---";
    switch (column) {
    case column::kName:
        return Name(row, block);
    case column::kValue:
        return Value(row, block);
    default:
        return Pickup(row, block);
    }
}

std::string CParaCalc::Name(int row, const dt_parameter& block) const
{
    const ParameterRow& r = kParameterRows[row];
    if (r.kind == RowKind::RatedCurrent)
        return texts_.String(r.name) + RangeSuffix(block.range_type);
    return texts_.String(IsMultiplierRow(r, block) ? text::kFactorA : r.name);
}

std::string CParaCalc::Value(int row, const dt_parameter& block) const
{
    const ParameterRow& r = kParameterRows[row];
    const std::uint8_t code = block.block[r.byte];
    switch (r.kind) {
    case RowKind::RatedCurrent:
        return Fixed2(RatedCurrent(code, block.range_type)) + CurrentUnit(block.range_type);
    case RowKind::Characteristic:
        return CharacteristicName(code);
    case RowKind::Factor:
        return IsOff(code) ? texts_.String(text::kExit) : Fixed2(r.scale(code)) + texts_.String(text::kUnitTimesIs);
    case RowKind::Time:
        break;
    }
    if (IsMultiplierRow(r, block))
        return Fixed2(FactorF(code));
    return Fixed2(r.scale(code)) + texts_.String(text::kUnitSeconds);
}

std::string CParaCalc::Pickup(int row, const dt_parameter& block) const
{
    const ParameterRow& r = kParameterRows[row];
    if (r.kind != RowKind::Factor)
        return "";
    const std::uint8_t code = block.block[r.byte];
    if (IsOff(code))
        return r.off_pickup;
    const double in = RatedCurrent(block.block[param_byte::kRatedCurrent], block.range_type);
    return Fixed2(r.scale(code) * in) + CurrentUnit(block.range_type);
}

bool CParaCalc::IsStageOff(const dt_parameter& block, int row) const
{
    if (row < 0 || row > param_row::kLast)
        return false;
    const ParameterRow& r = kParameterRows[row];
    return r.kind == RowKind::Factor && IsOff(block.block[r.byte]);
}

std::string CParaCalc::FormatTripValue(const TripValueRecord& record, int row, int column) const
{
    return FormatTripValue(record, row, column, TripRangeType());
}

std::string CParaCalc::FormatTripValue(const TripValueRecord& record, int row, int column,
                                       std::int32_t range_type) const
{
    // Trip rows have no pick-up, so that column gives an empty text like any unknown one.
    if (row < 0 || row > trip_row::kLast || (column != column::kName && column != column::kValue))
        return "";
    const TripRow& r = kTripRows[row];
    if (column == column::kName)
        return r.cause ? texts_.String(r.name) + " " + texts_.String(r.cause) : texts_.String(r.name);
    if (r.current < 0)
        return TripFlag(record[kTripFlagsByte], r.flag_bit);
    // Raw 1000 shows as 32.58 in W2 and as 1000 * 0.0325839 / 16 = 2.04 in the relative range. A
    // space is added before the unit here, which parameter cells do without.
    return Fixed2(TripCurrent(RawTripCurrent(record, r.current), range_type)) + " " + CurrentUnit(range_type);
}

std::string CParaCalc::RangeSuffix(std::int32_t range_type) const
{
    static constexpr const char* kSuffixes[] = {"  (W1)", "  (W2)", "  (W3)", "  (W4)", "  (W5)", "  (W6)"};
    if (range_type == range::kRelative)
        return texts_.String(text::kRelativeSuffix);
    if (range_type < range::kW1 || range_type > range::kRelative)
        return "  ---";
    return kSuffixes[range_type - range::kW1];
}

std::string CParaCalc::CharacteristicName(std::uint8_t code) const
{
    if (code >= std::size(text::kCharacteristics))
        return "---";
    return texts_.String(text::kCharacteristics[code]);
}

std::string CParaCalc::TripFlag(std::uint8_t flags, int bit) const
{
    // A bit outside 0 to 7 reads as not set. A set flag is the letter I, not the digit 1.
    const bool set = bit >= 0 && bit < 8 && ((flags >> bit) & 1);
    return set ? "I" : "0";
}

std::string CParaCalc::CurrentUnit(std::int32_t range_type) const
{
    return texts_.String(range_type == range::kRelative ? text::kUnitTimesIMin : text::kUnitAmpere);
}

}  // namespace vlk
