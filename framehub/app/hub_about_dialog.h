#pragma once
// The frame hub's About box (dialog 100): its icon, its name with the
// program's version and copyright, and the modules loaded into the
// process with their versions. GUI thread only.

#include <QDialog>

namespace framehub {

class CHubAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CHubAboutDialog(QWidget* parent = nullptr);
};

}  // namespace framehub
