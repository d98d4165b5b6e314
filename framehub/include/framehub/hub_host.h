#pragma once
// What the hub core asks of the program around it (its windows, its event
// loop). The core never shows anything itself.

#include <string>

namespace framehub {

class CHubHost {
public:
    // A table or a mapping changed. Main thread, hub lock held: only post.
    virtual void Refresh() = 0;
    // The default mapping left "No server": the window may hide. Main thread.
    virtual void HideMainWindow() = 0;
    // A removal left no client and no monitor. Main thread, hub lock held.
    virtual void LastRegistrationLeft() = 0;
    // A message box: the information about a failure the user should see.
    // May come from any thread.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;

protected:
    ~CHubHost() = default;
};

}  // namespace framehub
