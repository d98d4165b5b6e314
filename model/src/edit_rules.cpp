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

enum class Phase { kAny, kDefiniteTime, kInverse };

struct Scale {
    double (*value)(std::uint8_t code);
    std::uint8_t (*code)(double value);
};

struct Rule {
    int row;
    Phase phase;
    std::size_t byte;
    Scale scale;
    EditLimits limits;
    bool factor;  // takes EXIT
};

constexpr Scale kA{FactorA, FactorACode};
constexpr Scale kB{FactorB, FactorBCode};
constexpr Scale kC{FactorC, FactorCCode};
constexpr Scale kT1{TimeT1, TimeT1Code};
constexpr Scale kT2{TimeT2, TimeT2Code};
constexpr Scale kT3{TimeT3, TimeT3Code};
constexpr Scale kF{FactorF, FactorFCode};

// The number rows of hardware types 1 and 3, as their dialogs limit them.
constexpr Rule kRules[] = {
    {row::kFactorI1, Phase::kAny, byte::kFactorI1, kA, {0.90, 2.50}, true},
    {row::kTimeI1, Phase::kDefiniteTime, byte::kTimeI1, kT1, {0.04, 300}, false},
    {row::kTimeI1, Phase::kInverse, byte::kTimeI1, kF, {0.05, 10}, false},
    {row::kFactorI2, Phase::kAny, byte::kFactorI2, kB, {0.90, 20.00}, true},
    {row::kTimeI2, Phase::kAny, byte::kTimeI2, kT2, {0.04, 3.00}, false},
    {row::kFactorIe1, Phase::kAny, byte::kFactorIe1, kC, {0.20, 2.50}, true},
    {row::kTimeIe1, Phase::kAny, byte::kTimeIe1, kT3, {0.10, 20.00}, false},
};

constexpr std::uint8_t kCharacteristicCount = 8;
constexpr std::uint8_t kFirstTime = 0;         // 0.04 s
constexpr std::uint8_t kFirstMultiplier = 199;  // a = 0.05
constexpr double kBaseCurrent = 16;             // the lower limit of W2, in amperes
constexpr double kUpperFactor = 3.5;
constexpr double kUpperFactorSecondFamily = 1.875;
constexpr EditLimits kRelativeLimits{1, 3.5};

bool IsEditable(std::int32_t hardware_type)
{
    return hardware_type == hardware::kZek11 || hardware_type == hardware::kZek11Earth;
}

bool IsDefiniteTime(std::uint8_t characteristic)
{
    return characteristic == 0;
}

const Rule* FindRule(const dt_parameter& block, int row_number)
{
    const Phase phase = IsDefiniteTime(block.block[byte::kCharacteristic]) ? Phase::kDefiniteTime : Phase::kInverse;
    for (const Rule& rule : kRules)
        if (rule.row == row_number && (rule.phase == Phase::kAny || rule.phase == phase))
            return &rule;
    return nullptr;
}

std::string Upper(std::string_view text)
{
    std::string out;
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
            return {RowEditResult::kOutOfLimits, limits};
        code = static_cast<std::uint8_t>(number);
    }
    for (std::uint8_t c = 0; !code && c < kCharacteristicCount; ++c)
        if (Upper(calc.CharacteristicName(c)) == Upper(value))
            code = c;
    if (!code)
        return {RowEditResult::kBadValue, limits};
    std::uint8_t& characteristic = block.block[byte::kCharacteristic];
    if (IsDefiniteTime(*code) != IsDefiniteTime(characteristic))
        block.block[byte::kTimeI1] = IsDefiniteTime(*code) ? kFirstTime : kFirstMultiplier;
    characteristic = *code;
    return {RowEditResult::kOk, limits};
}

RowEditOutcome EditRatedCurrent(dt_parameter& block, std::string_view value)
{
    const EditLimits limits = RatedCurrentLimits(block.hardware_type, block.range_type);
    double number = 0;
    if (!ParseNumber(value, number))
        return {RowEditResult::kBadValue, limits};
    if (!Within(number, limits))
        return {RowEditResult::kOutOfLimits, limits};
    block.block[byte::kRatedCurrent] = RatedCurrentCode(number, block.range_type);
    return {RowEditResult::kOk, limits};
}

}  // namespace

bool IsIGrRow(int row_number)
{
    return row_number == row::kFactorI2 || row_number == row::kTimeI2;
}

EditLimits RatedCurrentLimits(std::int32_t hardware_type, std::int32_t range_type)
{
    if (range_type < range::kW1 || range_type > range::kW6)
        return kRelativeLimits;
    const double lower = kBaseCurrent * RangeMultiplier(range_type);
    return {lower, lower * (IsSecondFamily(hardware_type) ? kUpperFactorSecondFamily : kUpperFactor)};
}

RowEditOutcome EditRowValue(const CParaCalc& calc, dt_parameter& block, int row_number, std::string_view value)
{
    if (!IsEditable(block.hardware_type))
        return {};
    if (row_number == row::kRatedCurrent)
        return EditRatedCurrent(block, value);
    if (row_number == row::kCharacteristic)
        return EditCharacteristic(calc, block, value);
    const Rule* rule = FindRule(block, row_number);
    if (!rule)
        return {};
    RowEditOutcome outcome{RowEditResult::kOk, rule->limits, IsIGrRow(row_number)};
    double number = 0;
    if (rule->factor && Upper(value) == "EXIT") {
        block.block[rule->byte] = kOffCode;
        return outcome;
    }
    if (!ParseNumber(value, number)) {
        outcome.result = RowEditResult::kBadValue;
        return outcome;
    }
    if (!Within(number, rule->limits)) {
        outcome.result = RowEditResult::kOutOfLimits;
        return outcome;
    }
    block.block[rule->byte] = rule->scale.code(number);
    return outcome;
}

}  // namespace vlk
