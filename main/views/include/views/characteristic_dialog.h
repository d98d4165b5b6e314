#pragma once
// The characteristic dialog (152): one radio per characteristic code 0..7,
// captioned with the characteristic's name. GUI thread only.

#include <cstdint>
#include <optional>

class QWidget;

namespace zek {

// The chosen code; nothing after Cancel. A code outside 0..7 starts with
// no radio chosen, and OK waits for a choice.
std::optional<std::uint8_t> AskCharacteristic(QWidget* parent, std::uint8_t code);

}  // namespace zek
