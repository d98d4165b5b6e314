#pragma once
// The save prompt of a changed set (dialog 157): "Speichern", "Nicht
// speichern", or closing the prompt, which keeps the set open. GUI thread
// only.

class QWidget;

namespace zek {

enum class SaveAnswer { Save, DontSave, Cancel };

SaveAnswer AskToSave(QWidget* parent);

}  // namespace zek
