#pragma once
// CParaCalc turns the codes of a parameter block and a trip-value record
// into the texts of the parameter and trip-value tables. Every text comes
// from a resource table (the main program's by default), so a language pack
// translates it. Numbers are written "%.2f" with a '.' whatever the locale.

#include <cstdint>
#include <string>

#include "lang/resource_table.h"
#include "lang/zek_texts.h"
#include "model/parameter_block.h"
#include "model/trip_values.h"

namespace vlk {

// Rows of the parameter table (also the list items' data in the view).
namespace param_row {
inline constexpr int kRatedCurrent = 0;
inline constexpr int kCharacteristic = 1;
inline constexpr int kFactorI1 = 2;
inline constexpr int kTimeI1 = 3;
inline constexpr int kFactorI2 = 4;
inline constexpr int kTimeI2 = 5;
inline constexpr int kFactorIe1 = 6;
inline constexpr int kTimeIe1 = 7;
inline constexpr int kEarthCharacteristic = 8;
inline constexpr int kFactorIe2 = 9;
inline constexpr int kTimeIe2 = 10;
inline constexpr int kBaseCurrent = 11;
inline constexpr int kLast = 11;
}  // namespace param_row

// Rows of the trip-value table.
namespace trip_row {
inline constexpr int kTripI1 = 0;
inline constexpr int kTripI2 = 1;
inline constexpr int kTripIe1 = 2;
inline constexpr int kTripIe2 = 3;
inline constexpr int kInverse = 4;            // first family
inline constexpr int kPhaseCharacteristic = 5;  // second family
inline constexpr int kEarthCharacteristic = 6;
inline constexpr int kExternal = 7;           // first family
inline constexpr int kExternalSecond = 8;     // second family
inline constexpr int kCurrentL1 = 9;
inline constexpr int kCurrentL2 = 10;
inline constexpr int kCurrentL3 = 11;
inline constexpr int kCurrentEarth = 12;
inline constexpr int kLast = 12;
}  // namespace trip_row

// Columns of both tables.
namespace column {
inline constexpr int kName = 0;
inline constexpr int kValue = 1;
inline constexpr int kPickup = 2;  // parameter table only
}  // namespace column

class CParaCalc {
public:
    explicit CParaCalc(const ResourceTable& texts = ZekResources());
    virtual ~CParaCalc() = default;

    // One cell of the parameter table: "---" for a row above 11, "" for a
    // column other than 0..2.
    std::string FormatParameter(const dt_parameter& block, int row, int column) const;

    // One cell of the trip-value table, currents scaled with the
    // program-wide trip range type or with the given one; "" outside rows
    // 0..12 and columns 0..1.
    std::string FormatTripValue(const TripValueRecord& record, int row, int column) const;
    std::string FormatTripValue(const TripValueRecord& record, int row, int column,
                                std::int32_t range_type) const;

    // "  (W1)" .. "  (W6)", the relative range's text (" relativ"), or "  ---"
    // for any other type.
    std::string RangeSuffix(std::int32_t range_type) const;
    // The characteristic's name, "---" for codes above 7.
    std::string CharacteristicName(std::uint8_t code) const;
    // "I" when the bit is set, "0" when not.
    std::string TripFlag(std::uint8_t flags, int bit) const;
    // " x I min" for the relative range, "   [ A ]" for any other.
    std::string CurrentUnit(std::int32_t range_type) const;

    std::uint8_t off_code() const { return off_code_; }
    bool IsOff(std::uint8_t code) const { return code == off_code_; }
    // True for a factor row (2, 4, 6, 9, 11) whose stage the block switches off.
    bool IsStageOff(const dt_parameter& block, int row) const;

private:
    std::string Name(int row, const dt_parameter& block) const;
    std::string Value(int row, const dt_parameter& block) const;
    std::string Pickup(int row, const dt_parameter& block) const;

    const ResourceTable& texts_;
    std::uint8_t off_code_;
};

}  // namespace vlk
