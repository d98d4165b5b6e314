#pragma once
// The rated-current dialog (151): the range W1..W6 or "Relativ" by radio,
// and the rated current within the range's limits. A radio converts the
// value into the new range's unit and shows its limits; a value that the
// old range refuses keeps the old radio. GUI thread only.

#include <cstdint>
#include <optional>

class QWidget;

namespace zek {

struct CRatedCurrent {
    std::int32_t range_type = 0;  // 1..6 W1..W6, 7 relative
    double value = 0;             // amperes, or a multiple of 16 A for the relative setting
};

struct CRatedCurrentRequest {
    CRatedCurrent current;      // a range type outside 1..7 starts at W1
    bool value_locked = false;  // only the range can be chosen; the value follows it
    double upper_factor = 3.5;  // a W range's upper limit is its lower limit times this
};

// The chosen range and value; nothing after Cancel.
std::optional<CRatedCurrent> AskRatedCurrent(QWidget* parent, const CRatedCurrentRequest& request);

}  // namespace zek
