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

    bool RunCommand(CommandId) override { return false; }
    std::optional<CCommandState> CommandState(CommandId) const override { return std::nullopt; }

private:
    CDocument& document_;
};

}  // namespace zek
