#pragma once
// The framehub program around the hub core: single-instance rule, the main
// bus connection served on the main thread, the two automation objects, and
// the start-up and shutdown order. Headless: texts for the user go to stderr.

#include <QObject>

#include "framehub/hub_host.h"

namespace framehub {

class CHubProgram : public QObject, public CHubHost {
    Q_OBJECT
public:
    explicit CHubProgram(bool started_by_activation);

    // Runs the hub until it is told to end; the exit status.
    int Run();

    void Refresh() override {}
    void HideMainWindow() override {}
    void LastRegistrationLeft() override;
    void ShowMessage(const std::string& caption, const std::string& text) override;

private:
    const bool started_by_activation_;
};

// "/REGSERVER": writes the activation files of both names.
int RegisterServer();
// "/UNREGSERVER": removes them; message 110 when that fails.
int UnregisterServer();

}  // namespace framehub
