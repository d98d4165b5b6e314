// A value typed into an edit dialog or given to zekctl set, of any bytes,
// for any row of any hardware type's default set: a value that is refused
// leaves the block as it was; one that is taken sets a number row to a
// value within the row's limits (EXIT aside), and taking the same value
// again changes nothing more. The checksum is never touched.
//
// Input: the hardware type's choice, the range type, the row, and the
// value's text (the rest).

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "fuzz_checks.h"
#include "model/edit_rules.h"
#include "model/parameter_block.h"

namespace fuzzcheck {

namespace {

constexpr std::array<std::int32_t, 6> kHardwareTypes = {1, 3, 4, 6, 0, 2};

}  // namespace

std::string CheckEditRowValue(Input input)
{
    if (input.size() < 3)
        return {};
    static const vlk::CParaCalc calc;
    vlk::dt_parameter block;
    vlk::SetDefaultParameters(block, kHardwareTypes[input[0] % kHardwareTypes.size()]);
    block.range_type = input[1] % 8;
    const int row = input[2] % (vlk::param_row::kLast + 3) - 1;  // one row before the first, one past the last
    const std::string_view value(reinterpret_cast<const char*>(input.data()) + 3, input.size() - 3);

    const vlk::dt_parameter before = block;
    const vlk::NumberRowRule* rule = vlk::FindNumberRowRule(block, row);
    const vlk::RowEditOutcome outcome = vlk::EditRowValue(calc, block, row, value);
    if (block.block[15] != before.block[15])
        return "an edit touched the checksum";
    if (outcome.result != vlk::RowEditResult::Ok) {
        if (block.block != before.block || block.range_type != before.range_type)
            return "a refused value changed the block";
        return {};
    }
    if (rule && rule == vlk::FindNumberRowRule(block, row)) {
        const double now = rule->value(block.block[rule->byte]);
        std::string upper(value);
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        const bool exit = rule->kind == vlk::NumberKind::Factor && upper.find("EXIT") != std::string::npos;
        if (!exit && (now < outcome.limits.lower - 1e-9 || now > outcome.limits.upper + 1e-9))
            return "a value taken lies outside the row's limits";
    }
    vlk::dt_parameter again = block;
    const vlk::RowEditOutcome second = vlk::EditRowValue(calc, again, row, value);
    if (second.result != vlk::RowEditResult::Ok || again.block != block.block || again.range_type != block.range_type)
        return "taking the same value again changed the block";
    return {};
}

}  // namespace fuzzcheck
