#pragma once
// Every modal dialog of the programs runs through RunModal, so that a test
// can drive the real dialog's widgets in place of a user: the test's runner
// gets the dialog, types and clicks, and returns its result. The program
// runs QDialog::exec(). GUI thread only.

#include <functional>

class QDialog;

namespace vlk {

int RunModal(QDialog& dialog);

using ModalRunner = std::function<int(QDialog& dialog)>;

// Puts runner in place of exec() (empty: back to it) and returns the one
// it replaces.
ModalRunner SetModalRunner(ModalRunner runner);

}  // namespace vlk
