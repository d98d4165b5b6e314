#pragma once
// The value dialog (172): one time or factor within limits, under a text
// that names the limits (string 1474 for a time, 1475 for a factor). GUI
// thread only.

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

namespace zek {

struct CValueRequest {
    double value = 0;
    double lower = 0;
    double upper = 0;
    std::uint32_t message_id = 0;  // 1474 or 1475, filled with the two limits
    std::string title;             // the row's name, as the window's title
};

// The accepted value; nothing after Cancel.
std::optional<double> AskValue(QWidget* parent, const CValueRequest& request);

}  // namespace zek
