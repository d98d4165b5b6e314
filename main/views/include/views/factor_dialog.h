#pragma once
// The factor dialog with its lock box (171): a stage's pick-up factor
// within limits, or "Sperren" to switch the stage off. "OK" while the box
// is ticked switches the stage off without reading the factor. GUI thread
// only.

#include <cstdint>
#include <string>

class QWidget;

namespace zek {

// The stages' names ("I>", "I>>", "Ie>", "Ie>>"), which the curve's legend
// shows too.
inline constexpr std::uint32_t kStageNameI1 = 1481;
inline constexpr std::uint32_t kStageNameI2 = 1482;
inline constexpr std::uint32_t kStageNameIe1 = 1483;
inline constexpr std::uint32_t kStageNameIe2 = 1484;

struct CFactorRequest {
    bool locked = false;  // the stage is off: the box starts ticked
    double factor = 0;
    double lower = 0;
    double upper = 0;
    std::uint32_t name_id = 0;  // the stage's name string, kStageNameI1 ... kStageNameIe1
    std::string title;          // the row's name, as the window's title
};

enum class FactorAnswer { Cancelled, Factor, SwitchedOff };

struct CFactorResult {
    FactorAnswer answer = FactorAnswer::Cancelled;
    double factor = 0;  // with FactorAnswer::Factor
};

CFactorResult AskFactor(QWidget* parent, const CFactorRequest& request);

}  // namespace zek
