#include "ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vlk {

CWaitCursor::CWaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace vlk
