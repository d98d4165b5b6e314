#pragma once
// A view shows one document inside its child frame and is the first
// target of the commands while its frame is the active child. GUI thread
// only.

#include <QWidget>

#include "commands/command_target.h"

namespace zek {

class CDocument;

class CView : public QWidget, public CCommandTarget {
    Q_OBJECT
public:
    explicit CView(CDocument& document, QWidget* parent = nullptr);

    CDocument& document() const { return document_; }

    // Once, right after the view was made for its document.
    virtual void OnInitialUpdate() {}
    // Asked before the view's frame closes: true when it may close (the
    // save prompt of a changed set).
    virtual bool CanClose() { return true; }

private:
    CDocument& document_;
};

}  // namespace zek
