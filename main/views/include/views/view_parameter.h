#pragma once
// The view of a parameter set (relay, PC or handheld): its table of
// settings. GUI thread only.

#include "views/view.h"

namespace zek {

class CViewParameter : public CView {
    Q_OBJECT
public:
    explicit CViewParameter(CDocument& document, QWidget* parent = nullptr);
};

// The view of the relay's last trip record.
class CViewAusloesewerte : public CView {
    Q_OBJECT
public:
    explicit CViewAusloesewerte(CDocument& document, QWidget* parent = nullptr);
};

}  // namespace zek
