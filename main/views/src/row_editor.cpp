#include "views/row_editor.h"

#include <algorithm>
#include <initializer_list>

#include "model/para_calc.h"
#include "model/value_conversion.h"
#include "model/view_rows.h"
#include "views/characteristic_dialog.h"
#include "views/edit_values.h"
#include "views/factor_dialog.h"
#include "views/rated_current_dialog.h"
#include "views/value_dialog.h"

namespace zek {
namespace {

namespace row = vlk::param_row;
namespace byte = vlk::param_byte;

enum class Editor { RatedCurrent, Characteristic, Factor, Value };

// Rows whose scale depends on the phase characteristic (byte 1).
enum class Phase { Any, DefiniteTime, Inverse };

struct CScale {
    double (*value)(std::uint8_t code);
    std::uint8_t (*code)(double value);
};

struct CRowRule {
    int row;
    Editor editor;
    Phase phase = Phase::Any;
    std::size_t byte = 0;
    CScale scale = {};
    CLimits limits = {};
    std::uint32_t text_id = 0;  // the factor dialog's stage name, or the value dialog's message
    bool needs_permission = false;  // the I>> rows
};

constexpr std::uint32_t kNameI1 = 1481;
constexpr std::uint32_t kNameI2 = 1482;
constexpr std::uint32_t kNameIe1 = 1483;
constexpr std::uint32_t kTimeMessage = 1474;
constexpr std::uint32_t kFactorMessage = 1475;

constexpr CScale kA{vlk::FactorA, vlk::FactorACode};
constexpr CScale kB{vlk::FactorB, vlk::FactorBCode};
constexpr CScale kC{vlk::FactorC, vlk::FactorCCode};
constexpr CScale kT1{vlk::TimeT1, vlk::TimeT1Code};
constexpr CScale kT2{vlk::TimeT2, vlk::TimeT2Code};
constexpr CScale kT3{vlk::TimeT3, vlk::TimeT3Code};
constexpr CScale kF{vlk::FactorF, vlk::FactorFCode};

// The editors of hardware types 1 and 3. Rows 8..11 have none.
constexpr CRowRule kRules[] = {
    {.row = row::kRatedCurrent, .editor = Editor::RatedCurrent},
    {.row = row::kCharacteristic, .editor = Editor::Characteristic},
    {.row = row::kFactorI1, .editor = Editor::Factor, .byte = byte::kFactorI1, .scale = kA,
     .limits = {0.90, 2.50}, .text_id = kNameI1},
    {.row = row::kTimeI1, .editor = Editor::Value, .phase = Phase::DefiniteTime, .byte = byte::kTimeI1,
     .scale = kT1, .limits = {0.04, 300}, .text_id = kTimeMessage},
    {.row = row::kTimeI1, .editor = Editor::Value, .phase = Phase::Inverse, .byte = byte::kTimeI1,
     .scale = kF, .limits = {0.05, 10}, .text_id = kFactorMessage},
    {.row = row::kFactorI2, .editor = Editor::Factor, .byte = byte::kFactorI2, .scale = kB,
     .limits = {0.90, 20.00}, .text_id = kNameI2, .needs_permission = true},
    {.row = row::kTimeI2, .editor = Editor::Value, .byte = byte::kTimeI2, .scale = kT2,
     .limits = {0.04, 3.00}, .text_id = kTimeMessage, .needs_permission = true},
    {.row = row::kFactorIe1, .editor = Editor::Factor, .byte = byte::kFactorIe1, .scale = kC,
     .limits = {0.20, 2.50}, .text_id = kNameIe1},
    {.row = row::kTimeIe1, .editor = Editor::Value, .byte = byte::kTimeIe1, .scale = kT3,
     .limits = {0.10, 20.00}, .text_id = kTimeMessage},
};

// Hardware types whose rows all have their editors; on the others only
// the range of row 0 can be chosen.
bool IsEditable(std::int32_t hardware_type)
{
    return hardware_type == vlk::hardware::kZek11 || hardware_type == vlk::hardware::kZek11Earth;
}

bool IsDefiniteTime(std::uint8_t characteristic)
{
    return characteristic == 0;
}

Phase PhaseOf(const vlk::dt_parameter& block)
{
    return IsDefiniteTime(block.block[byte::kCharacteristic]) ? Phase::DefiniteTime : Phase::Inverse;
}

const CRowRule* FindRule(const vlk::dt_parameter& block, int row_number)
{
    const Phase phase = PhaseOf(block);
    for (const CRowRule& rule : kRules)
        if (rule.row == row_number && (rule.phase == Phase::Any || rule.phase == phase))
            return &rule;
    return nullptr;
}

bool IsShown(const vlk::dt_parameter& block, int row_number)
{
    const std::vector<int> rows = vlk::ParameterViewRows(block.hardware_type);
    return std::find(rows.begin(), rows.end(), row_number) != rows.end();
}

// The given rows that the block's hardware type shows, in view order.
std::vector<int> ShownRows(const vlk::dt_parameter& block, std::initializer_list<int> wanted)
{
    std::vector<int> rows = vlk::ParameterViewRows(block.hardware_type);
    std::erase_if(rows, [wanted](int r) { return std::find(wanted.begin(), wanted.end(), r) == wanted.end(); });
    return rows;
}

CRowEdit Changed(const vlk::dt_parameter& block, std::initializer_list<int> refresh)
{
    return {.changed = true, .refresh_rows = ShownRows(block, refresh)};
}

// The range and the rated current in its unit; byte 0 takes the current's
// code under the new range. In range-only mode the current follows the
// range, so byte 0 is recoded too and the set is changed.
std::optional<CRowEdit> EditRatedCurrent(QWidget* parent, vlk::dt_parameter& block, bool range_only)
{
    CRatedCurrentRequest request;
    request.current = {block.range_type, vlk::RatedCurrent(block.block[byte::kRatedCurrent], block.range_type)};
    request.value_locked = range_only;
    request.upper_factor = vlk::IsSecondFamily(block.hardware_type) ? kUpperFactorSecondFamily : kUpperFactor;
    const std::optional<CRatedCurrent> answer = AskRatedCurrent(parent, request);
    if (!answer)
        return std::nullopt;
    block.range_type = answer->range_type;
    block.block[byte::kRatedCurrent] = vlk::RatedCurrentCode(answer->value, answer->range_type);
    CRowEdit edit = Changed(block, {row::kRatedCurrent, row::kBaseCurrent, row::kFactorI1, row::kFactorI2,
                                    row::kFactorIe1, row::kFactorIe2});
    edit.range_changed = true;
    edit.new_range = block.range_type;
    return edit;
}

// A switch between definite time and an inverse characteristic gives the
// time byte the first step of its new meaning: 0.04 s, or a = 0.05.
std::optional<CRowEdit> EditCharacteristic(QWidget* parent, vlk::dt_parameter& block)
{
    constexpr std::uint8_t kFirstTime = 0;
    constexpr std::uint8_t kFirstMultiplier = 199;
    std::uint8_t& characteristic = block.block[byte::kCharacteristic];
    const std::optional<std::uint8_t> choice = AskCharacteristic(parent, characteristic);
    if (!choice)
        return std::nullopt;
    if (IsDefiniteTime(*choice) != IsDefiniteTime(characteristic))
        block.block[byte::kTimeI1] = IsDefiniteTime(*choice) ? kFirstTime : kFirstMultiplier;
    characteristic = *choice;
    return Changed(block, {row::kCharacteristic, row::kTimeI1});
}

// The factor and value dialogs are titled with the row's name as the table shows it.
std::string RowTitle(const vlk::dt_parameter& block, const CRowRule& rule)
{
    return vlk::CParaCalc().FormatParameter(block, rule.row, vlk::column::kName);
}

std::optional<CRowEdit> EditFactor(QWidget* parent, vlk::dt_parameter& block, const CRowRule& rule)
{
    std::uint8_t& code = block.block[rule.byte];
    CFactorRequest request;
    request.title = RowTitle(block, rule);
    request.locked = code == vlk::kOffCode;
    request.factor = request.locked ? 0 : rule.scale.value(code);
    request.lower = rule.limits.lower;
    request.upper = rule.limits.upper;
    request.name_id = rule.text_id;
    const CFactorResult answer = AskFactor(parent, request);
    switch (answer.answer) {
    case FactorAnswer::Cancelled:
        return std::nullopt;
    case FactorAnswer::Factor:
        code = rule.scale.code(answer.factor);
        break;
    case FactorAnswer::SwitchedOff:
        code = vlk::kOffCode;
        break;
    }
    return Changed(block, {rule.row});
}

std::optional<CRowEdit> EditValue(QWidget* parent, vlk::dt_parameter& block, const CRowRule& rule)
{
    std::uint8_t& code = block.block[rule.byte];
    const std::optional<double> value =
        AskValue(parent, {rule.scale.value(code), rule.limits.lower, rule.limits.upper, rule.text_id,
                          RowTitle(block, rule)});
    if (!value)
        return std::nullopt;
    code = rule.scale.code(*value);
    return Changed(block, {rule.row});
}

}  // namespace

std::optional<CRowEdit> EditParameterRow(QWidget* parent, vlk::dt_parameter& block, int row_number,
                                         bool igr_permission)
{
    if (!IsShown(block, row_number))
        return std::nullopt;
    if (!IsEditable(block.hardware_type)) {
        if (row_number != row::kRatedCurrent)
            return std::nullopt;
        return EditRatedCurrent(parent, block, true);
    }
    const CRowRule* rule = FindRule(block, row_number);
    if (!rule || (rule->needs_permission && !igr_permission))
        return std::nullopt;
    switch (rule->editor) {
    case Editor::RatedCurrent:
        return EditRatedCurrent(parent, block, false);
    case Editor::Characteristic:
        return EditCharacteristic(parent, block);
    case Editor::Factor:
        return EditFactor(parent, block, *rule);
    case Editor::Value:
        return EditValue(parent, block, *rule);
    }
    return std::nullopt;
}

}  // namespace zek
