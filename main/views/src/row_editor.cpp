/*
 * Opens the dialog that belongs to a parameter row and writes the answer into the parameter block.
 * EditParameterRow decides whether the row may be edited and by which editor; the editor decodes
 * the stored value, asks the user and stores the code of the answer. An empty result means that
 * the block was left untouched, while a CRowEdit names the rows the caller has to refresh.
 */
#include "views/row_editor.h"

#include <algorithm>
#include <initializer_list>

#include "model/edit_rules.h"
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

// The dialog of each row that has one on hardware types 1 and 3 (rows 8..11
// have none); the factor and time rows take their scales and limits from
// the model's rules.
struct CRowDialog {
    int row;
    Editor editor;
    std::uint32_t stage_name = 0;  // the factor dialog's stage name
};

// EditValue picks between these two by the kind of the row's rule.
constexpr std::uint32_t kTimeMessage = 1474;
constexpr std::uint32_t kFactorMessage = 1475;

constexpr CRowDialog kDialogs[] = {
    {row::kRatedCurrent, Editor::RatedCurrent},
    {row::kCharacteristic, Editor::Characteristic},
    {row::kFactorI1, Editor::Factor, kStageNameI1},
    {row::kTimeI1, Editor::Value},
    {row::kFactorI2, Editor::Factor, kStageNameI2},
    {row::kTimeI2, Editor::Value},
    {row::kFactorIe1, Editor::Factor, kStageNameIe1},
    {row::kTimeIe1, Editor::Value},
};

// Returns null for a row without a dialog, such as kBaseCurrent or kFactorIe2, which are refreshed
// but have no entry in the table.
const CRowDialog* FindDialog(int row_number)
{
    for (const CRowDialog& dialog : kDialogs)
        if (dialog.row == row_number)
            return &dialog;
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
    // Filtering the view's own list, not the wanted one, is what keeps the view order and drops
    // rows this hardware type does not show.
    std::vector<int> rows = vlk::ParameterViewRows(block.hardware_type);
    std::erase_if(rows, [wanted](int r) { return std::find(wanted.begin(), wanted.end(), r) == wanted.end(); });
    return rows;
}

// Reports a change whenever a dialog was confirmed, even if the value is the same as before.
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
    // The code in byte 0 has a meaning only together with the range, so both are needed to get the
    // current.
    request.current = {block.range_type, vlk::RatedCurrent(block.block[byte::kRatedCurrent], block.range_type)};
    request.value_locked = range_only;
    request.upper_factor = vlk::IsSecondFamily(block.hardware_type) ? kUpperFactorSecondFamily : kUpperFactor;
    const std::optional<CRatedCurrent> answer = AskRatedCurrent(parent, request);
    if (!answer)
        return std::nullopt;
    // Range and code are replaced together, as the old code would stand for another current under
    // the new range.
    block.range_type = answer->range_type;
    block.block[byte::kRatedCurrent] = vlk::RatedCurrentCode(answer->value, answer->range_type);
    // The factor rows are refreshed although their own bytes stay as they are.
    CRowEdit edit = Changed(block, {row::kRatedCurrent, row::kBaseCurrent, row::kFactorI1, row::kFactorI2,
                                    row::kFactorIe1, row::kFactorIe2});
    edit.range_changed = true;
    edit.new_range = block.range_type;
    return edit;
}

std::optional<CRowEdit> EditCharacteristic(QWidget* parent, vlk::dt_parameter& block)
{
    const std::optional<std::uint8_t> choice = AskCharacteristic(parent, block.block[byte::kCharacteristic]);
    if (!choice)
        return std::nullopt;
    vlk::SetCharacteristic(block, *choice);
    return Changed(block, {row::kCharacteristic, row::kTimeI1});
}

// The factor and value dialogs are titled with the row's name as the table shows it.
std::string RowTitle(const vlk::dt_parameter& block, int row_number)
{
    return vlk::CParaCalc().FormatParameter(block, row_number, vlk::column::kName);
}

std::optional<CRowEdit> EditFactor(QWidget* parent, vlk::dt_parameter& block, const vlk::NumberRowRule& rule,
                                   std::uint32_t stage_name)
{
    // A reference into the block: assigning to code below changes the parameter itself.
    std::uint8_t& code = block.block[rule.byte];
    CFactorRequest request;
    request.title = RowTitle(block, rule.row);
    // The off code is no factor and is not decoded; the dialog gets 0 and the locked flag instead.
    request.locked = code == vlk::kOffCode;
    request.factor = request.locked ? 0 : rule.value(code);
    request.lower = rule.limits.lower;
    request.upper = rule.limits.upper;
    request.name_id = stage_name;
    const CFactorResult answer = AskFactor(parent, request);
    switch (answer.answer) {
    case FactorAnswer::Cancelled:
        return std::nullopt;
    case FactorAnswer::Factor:
        code = rule.code(answer.factor);
        break;
    case FactorAnswer::SwitchedOff:
        code = vlk::kOffCode;
        break;
    }
    return Changed(block, {rule.row});
}

std::optional<CRowEdit> EditValue(QWidget* parent, vlk::dt_parameter& block, const vlk::NumberRowRule& rule)
{
    std::uint8_t& code = block.block[rule.byte];
    // The value dialog serves multipliers and times alike; only the message differs. It has no
    // switched-off answer, unlike the factor dialog.
    const std::uint32_t message = rule.kind == vlk::NumberKind::Multiplier ? kFactorMessage : kTimeMessage;
    const std::optional<double> value = AskValue(
        parent, {rule.value(code), rule.limits.lower, rule.limits.upper, message, RowTitle(block, rule.row)});
    if (!value)
        return std::nullopt;
    code = rule.code(*value);
    return Changed(block, {rule.row});
}

}  // namespace

// The checks go from the view to the row: a hidden row is refused first, then hardware types
// without row editors are handled, and last come rows without a dialog or lacking the permission.
std::optional<CRowEdit> EditParameterRow(QWidget* parent, vlk::dt_parameter& block, int row_number,
                                         bool igr_permission)
{
    if (!IsShown(block, row_number))
        return std::nullopt;
    if (!vlk::HasRowEditors(block.hardware_type)) {
        // These hardware types allow just the rated current row, and there only the range can be
        // chosen because the value is locked. igr_permission plays no part in this branch.
        if (row_number != row::kRatedCurrent)
            return std::nullopt;
        return EditRatedCurrent(parent, block, true);
    }
    const CRowDialog* dialog = FindDialog(row_number);
    if (!dialog || (vlk::IsIGrRow(row_number) && !igr_permission))
        return std::nullopt;
    // Only the Factor and Value cases dereference the rule. A row entered in kDialogs with one of
    // these editors must therefore have a number rule, or the null pointer would be used.
    const vlk::NumberRowRule* rule = vlk::FindNumberRowRule(block, row_number);
    switch (dialog->editor) {
    case Editor::RatedCurrent:
        return EditRatedCurrent(parent, block, false);
    case Editor::Characteristic:
        return EditCharacteristic(parent, block);
    case Editor::Factor:
        return EditFactor(parent, block, *rule, dialog->stage_name);
    case Editor::Value:
        return EditValue(parent, block, *rule);
    }
    return std::nullopt;
}

}  // namespace zek
