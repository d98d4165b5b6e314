#include "model/edit_rules.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <optional>

#include "model/value_conversion.h"

namespace vlk {
namespace {

namespace byte = param_byte;
namespace row = param_row;

using Kind = NumberKind;

// The number rows of hardware types 1 and 3, as their dialogs limit them;
// tI> has two, by the characteristic.
constexpr NumberRowRule kRules[] = {
    {row::kFactorI1, Kind::Factor, byte::kFactorI1, FactorA, FactorACode, {0.90, 2.50}},
    {row::kTimeI1, Kind::Time, byte::kTimeI1, TimeT1, TimeT1Code, {0.04, 300}},
    {row::kTimeI1, Kind::Multiplier, byte::kTimeI1, FactorF, FactorFCode, {0.05, 10}},
    {row::kFactorI2, Kind::Factor, byte::kFactorI2, FactorB, FactorBCode, {0.90, 20.00}},
    {row::kTimeI2, Kind::Time, byte::kTimeI2, TimeT2, TimeT2Code, {0.04, 3.00}},
    {row::kFactorIe1, Kind::Factor, byte::kFactorIe1, FactorC, FactorCCode, {0.20, 2.50}},
    {row::kTimeIe1, Kind::Time, byte::kTimeIe1, TimeT3, TimeT3Code, {0.10, 20.00}},
};

constexpr std::uint8_t kCharacteristicCount = 8;
constexpr std::uint8_t kFirstTime = 0;         // 0.04 s
constexpr std::uint8_t kFirstMultiplier = 199;  // a = 0.05
constexpr double kBaseCurrent = 16;             // the lower limit of W2, in amperes
constexpr double kUpperFactor = 3.5;
constexpr double kUpperFactorSecondFamily = 1.875;
constexpr EditLimits kRelativeLimits{1, 3.5};

bool IsDefiniteTime(std::uint8_t characteristic)
{
    return characteristic == 0;
}

std::string Upper(std::string_view text)
{
    std::string out;
    // toupper is undefined for negative values other than EOF, so each char goes through unsigned
    // char first; this matters for bytes above 127.
    for (char c : text)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A decimal number with '.' or ',' as its point, nothing else.
bool ParseNumber(std::string_view text, double& value)
{
    std::string plain(text);
    for (char& c : plain)
        if (c == ',')
            c = '.';
    const char* end = plain.data() + plain.size();
    const auto [ptr, ec] = std::from_chars(plain.data(), end, value);
    // The whole text must be used up, so "1.5 s" fails while "1,5" gives 1.5. from_chars also
    // reads "inf" and "nan", which isfinite turns away.
    return !plain.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

// A limit's own digits count as within it: 0.9 is 0.90.
bool Within(double value, const EditLimits& limits)
{
    constexpr double kSlack = 1e-9;
    return value >= limits.lower - kSlack && value <= limits.upper + kSlack;
}

RowEditOutcome EditCharacteristic(const CParaCalc& calc, dt_parameter& block, std::string_view value)
{
    const EditLimits limits{0, kCharacteristicCount - 1};
    std::optional<std::uint8_t> code;
    double number = 0;
    if (ParseNumber(value, number)) {
        if (number != std::floor(number) || !Within(number, limits))
            return {RowEditResult::OutOfLimits, limits};
        code = static_cast<std::uint8_t>(number);
    }
    for (std::uint8_t c = 0; !code && c < kCharacteristicCount; ++c)
        if (Upper(calc.CharacteristicName(c)) == Upper(value))
            code = c;
    if (!code)
        return {RowEditResult::BadValue, limits};
    SetCharacteristic(block, *code);
    return {RowEditResult::Ok, limits};
}

RowEditOutcome EditRatedCurrent(dt_parameter& block, std::string_view value)
{
    const EditLimits limits = RatedCurrentLimits(block.hardware_type, block.range_type);
    double number = 0;
    if (!ParseNumber(value, number))
        return {RowEditResult::BadValue, limits};
    if (!Within(number, limits))
        return {RowEditResult::OutOfLimits, limits};
    block.block[byte::kRatedCurrent] = RatedCurrentCode(number, block.range_type);
    return {RowEditResult::Ok, limits};
}

}  // namespace

bool IsIGrRow(int row_number)
{
    return row_number == row::kFactorI2 || row_number == row::kTimeI2;
}

bool HasRowEditors(std::int32_t hardware_type)
{
    return hardware_type == hardware::kZek11 || hardware_type == hardware::kZek11Earth;
}

const NumberRowRule* FindNumberRowRule(const dt_parameter& block, int row_number)
{
    const bool multiplier = !IsDefiniteTime(block.block[byte::kCharacteristic]);
    for (const NumberRowRule& rule : kRules)
        if (rule.row == row_number && (rule.row != row::kTimeI1 || multiplier == (rule.kind == Kind::Multiplier)))
            return &rule;
    return nullptr;
}

void SetCharacteristic(dt_parameter& block, std::uint8_t characteristic)
{
    std::uint8_t& current = block.block[byte::kCharacteristic];
    // The tI> byte means seconds or a multiplier, so crossing between the two replaces it with the
    // first value of the new scale: 0 to 1 stores 199, 1 to 2 keeps the byte, 2 to 0 stores 0.
    // This must run before current is assigned, as it compares against the old characteristic.
    if (IsDefiniteTime(characteristic) != IsDefiniteTime(current))
        block.block[byte::kTimeI1] = IsDefiniteTime(characteristic) ? kFirstTime : kFirstMultiplier;
    current = characteristic;
}

EditLimits RatedCurrentLimits(std::int32_t hardware_type, std::int32_t range_type)
{
    if (range_type < range::kW1 || range_type > range::kW6)
        return kRelativeLimits;
    // W1 gives 16 * 0.5 = 8 A as the lower limit and 28 A as the upper, or 15 A for the second
    // family.
    const double lower = kBaseCurrent * RangeMultiplier(range_type);
    return {lower, lower * (IsSecondFamily(hardware_type) ? kUpperFactorSecondFamily : kUpperFactor)};
}

RowEditOutcome EditRowValue(const CParaCalc& calc, dt_parameter& block, int row_number, std::string_view value)
{
    if (!HasRowEditors(block.hardware_type))
        return {};
    if (row_number == row::kRatedCurrent)
        return EditRatedCurrent(block, value);
    if (row_number == row::kCharacteristic)
        return EditCharacteristic(calc, block, value);
    const NumberRowRule* rule = FindNumberRowRule(block, row_number);
    if (!rule)
        return {};
    RowEditOutcome outcome{RowEditResult::Ok, rule->limits, IsIGrRow(row_number)};
    double number = 0;
    if (rule->kind == Kind::Factor && Upper(value) == "EXIT") {
        block.block[rule->byte] = kOffCode;
        return outcome;
    }
    if (!ParseNumber(value, number)) {
        outcome.result = RowEditResult::BadValue;
        return outcome;
    }
    if (!Within(number, rule->limits)) {
        outcome.result = RowEditResult::OutOfLimits;
        return outcome;
    }
    block.block[rule->byte] = rule->code(number);
    return outcome;
}

}  // namespace vlk
