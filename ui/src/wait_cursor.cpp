/*
 * Scope-bound cursors on Qt's override stack: one pushes the wait cursor, the other an arrow over
 * any override already active.
 */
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

CAskingCursor::CAskingCursor() : lifted_(QGuiApplication::overrideCursor() != nullptr)
{
    if (lifted_)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

CAskingCursor::~CAskingCursor()
{
    // Pops only what the constructor pushed, so the stack stays balanced.
    if (lifted_)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace vlk
