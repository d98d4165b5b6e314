#pragma once
// The edits of the parameter view's rows without a dialog: which rows of
// which hardware types can be changed, the scale and the limits of each (as
// the edit dialogs keep them), and a row's new code from a value written as
// the view shows it ("1.20", "0.50", "EXIT", "DEFINITE_TIME"). No Qt here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/para_calc.h"

namespace vlk {

struct EditLimits {
    double lower = 0;
    double upper = 0;
};

enum class RowEditResult {
    Ok,
    NoEditor,     // the row cannot be changed on this hardware type
    BadValue,     // not a number (nor EXIT or a characteristic's name where those count)
    OutOfLimits,  // a number outside limits
};

struct RowEditOutcome {
    RowEditResult result = RowEditResult::NoEditor;
    EditLimits limits;      // the row's limits (for OutOfLimits and Ok)
    bool igr_stage = false;  // an I>> row: the program changes it only with the I>> password
};

// Whether the row belongs to the I>> stage (I>> and tI>>).
bool IsIGrRow(int row);

// Hardware types 1 and 3 have an editor for every row; the others only the
// range of the rated current.
bool HasRowEditors(std::int32_t hardware_type);

enum class NumberKind {
    Factor,      // a stage's pick-up factor; EXIT switches the stage off
    Time,        // a time in seconds
    Multiplier,  // tI> under an inverse characteristic: the multiplier a
};

// A factor or time row: its byte, its scale and its limits.
struct NumberRowRule {
    int row;
    NumberKind kind;
    std::size_t byte;
    double (*value)(std::uint8_t code);
    std::uint8_t (*code)(double value);
    EditLimits limits;
};

// The rule of a factor or time row under the block's characteristic; null
// for the other rows.
const NumberRowRule* FindNumberRowRule(const dt_parameter& block, int row);

// Sets the phase characteristic; a switch between definite time and an
// inverse characteristic gives tI> the first step of its new meaning
// (0.04 s, or a = 0.05).
void SetCharacteristic(dt_parameter& block, std::uint8_t characteristic);

// The limits of the rated current in the unit of the range type (amperes
// of W1..W6, multiples for the relative range).
EditLimits RatedCurrentLimits(std::int32_t hardware_type, std::int32_t range_type);

// Sets the row of block to value as the row's edit dialog would: the code
// of the value, EXIT for a factor row's stage off, a characteristic by its
// name or number (a switch between definite time and inverse gives tI> its
// first step: 0.04 s or a = 0.05). Hardware types 1 and 3 take every row
// that has an editor; the others none (their range only, by the range
// type). The block's checksum is not touched.
RowEditOutcome EditRowValue(const CParaCalc& calc, dt_parameter& block, int row, std::string_view value);

}  // namespace vlk
