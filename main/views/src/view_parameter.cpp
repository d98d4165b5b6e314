#include "views/view_parameter.h"

namespace zek {

CViewParameter::CViewParameter(CDocument& document, QWidget* parent) : CView(document, parent) {}

CViewAusloesewerte::CViewAusloesewerte(CDocument& document, QWidget* parent) : CView(document, parent) {}

}  // namespace zek
