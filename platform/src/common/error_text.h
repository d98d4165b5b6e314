#pragma once
// The reasons that the platform layer hands back in its optional error texts.

#include <cstring>
#include <string>

namespace vlk::detail {

// Stores text where the caller asked for a reason (error may be null).
inline void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// "what: <the system's text for err>".
inline std::string ErrnoText(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

}  // namespace vlk::detail
