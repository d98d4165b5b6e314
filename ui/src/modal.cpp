/*
 * Runs a dialog through an installed runner, or through exec() when there is none; SetModalRunner
 * returns the previous runner so that it can be restored.
 */
#include "ui/modal.h"

#include <QDialog>

#include "ui/wait_cursor.h"

namespace vlk {
namespace {

ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}

}  // namespace

int RunModal(QDialog& dialog)
{
    const CAskingCursor arrow;
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner)
{
    std::swap(Runner(), runner);
    return runner;
}

}  // namespace vlk
