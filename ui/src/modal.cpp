#include "ui/modal.h"

#include <QDialog>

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
