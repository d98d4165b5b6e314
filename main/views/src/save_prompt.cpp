/*
 * Asks in a modal dialog whether to save and turns the button pressed into a SaveAnswer; what
 * follows from the answer is left to the caller.
 */
#include "views/save_prompt.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/modal.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 157;

}  // namespace

SaveAnswer AskToSave(QWidget* parent)
{
    using namespace vlk::zek_text;
    QDialog dialog(parent);
    dialog.setWindowTitle(Text(kApplicationName));
    auto* text = new QLabel(DialogText(kDialog, kStatic1), &dialog);
    text->setWordWrap(true);
    auto* save = new QPushButton(DialogText(kDialog, kSavePromptSave), &dialog);
    auto* dont_save = new QPushButton(DialogText(kDialog, kSavePromptDontSave), &dialog);
    vlk::SetControlId(save, kSavePromptSave);
    vlk::SetControlId(dont_save, kSavePromptDontSave);
    // Enter therefore saves.
    save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(dont_save);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addLayout(buttons);
    QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    QObject::connect(dont_save, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(2); });
    // The buttons end the dialog with 1 or 2. Escape or closing the window rejects it with 0,
    // which falls to the default and counts as Cancel, so leaving the prompt is not taken as a
    // refusal to save.
    switch (vlk::RunModal(dialog)) {
    case 1:
        return SaveAnswer::Save;
    case 2:
        return SaveAnswer::DontSave;
    default:
        return SaveAnswer::Cancel;
    }
}

}  // namespace zek
