#pragma once
// The editor of one row of the parameter view: double-clicking a row opens
// its dialog with the row's setting, and OK writes the setting's code back
// into the block. Relays of hardware types 1 and 3 can be edited row by
// row (the I>> rows only while the I>> stage may be changed); on any other
// type only the range of the rated current can be chosen, and the current
// follows it. It knows no document and no view: the caller marks its
// document changed, hands on the range and formats the rows again. GUI
// thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/parameter_block.h"

class QWidget;

namespace zek {

// What an edit changed in the block.
struct CRowEdit {
    bool changed = false;        // the block holds new codes: the set is changed
    bool range_changed = false;  // the rated-current dialog chose the range new_range
    std::int32_t new_range = 0;
    std::vector<int> refresh_rows;  // the view's rows to format again, in view order
};

// Edits one row of block with its dialog. Nothing when the row has no
// editor for the block's hardware type, may not be changed now, or the
// dialog was cancelled (the block is then untouched).
std::optional<CRowEdit> EditParameterRow(QWidget* parent, vlk::dt_parameter& block, int row,
                                         bool igr_permission);

}  // namespace zek
