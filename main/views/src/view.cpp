/*
 * Binds a view to its document and hands the parent to QWidget.
 */
#include "views/view.h"

namespace zek {

CView::CView(CDocument& document, QWidget* parent) : QWidget(parent), document_(document) {}

}  // namespace zek
