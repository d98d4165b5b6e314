/*
 * Brings the program up, takes it down and answers the commands that belong to no single document.
 * The constructor hooks up the command rows and enters the object as host of the shared state.
 * InitInstance then loads the texts, registers the document templates and builds the frame, in
 * that order, as the later steps use the earlier ones. Password checks and settings go through
 * short-lived CPasswordStore objects, and dialogs take the frame as their parent.
 */
#include "app/zek_app.h"

#include <QApplication>

#include <clocale>

#include "app/about_dialog.h"
#include "app/doc_manager.h"
#include "app/language_dialog.h"
#include "app/main_frame.h"
#include "app/password_dialogs.h"
#include "app/set_commands.h"
#include "commands/command_ids.h"
#include "documents/texts.h"
#include "documents/zek_doc_ausloesewerte.h"
#include "documents/zek_doc_palm_parameter.h"
#include "documents/zek_doc_parameter.h"
#include "documents/zek_doc_pc_parameter.h"
#include "lang/language_support.h"
#include "passwords/password_store.h"
#include "ui/folder_choice_dialog.h"
#include "ui/message_box.h"
#include "ui/modal.h"
#include "ui/qt_translations.h"
#include "views/print_export.h"
#include "views/view_ausloesewerte.h"
#include "views/view_parameter.h"

namespace zek {
namespace {

using namespace cmd;
using App = CZEKApp;

// The returned maker holds a reference to the state, not a copy, so the state must outlive the
// templates that keep the maker.
template <typename Document>
std::function<std::unique_ptr<CDocument>()> Make(CProgramState& state)
{
    return [&state] { return std::make_unique<Document>(state); };
}

// Turns a view class into a plain function that a template can hold; CViewParameter serves three
// document kinds this way.
template <typename View>
CView* MakeView(CDocument& document)
{
    return new View(document);
}

}  // namespace

// The table is static because the returned span only points at it.
std::span<const CCommandRow<CZEKApp>> CZEKApp::Rows()
{
    static const CCommandRow<App> rows[] = {
        {kAbout, &App::OnAbout},
        {kDirectories, &App::OnDirectories},
        {kIGrPassword, &App::OnIGrPassword},
        {kWritePassword, &App::OnWritePassword},
        {kLanguage, &App::OnLanguage},
        {kPrintSetup, &App::OnPrintSetup},
    };
    return rows;
}

// The program-wide values start as CProgramState gives them.
CZEKApp::CZEKApp() : documents_(std::make_unique<CDocManager>(state_))
{
    AnswerFrom(*this, Rows());
    // The state now points back at this object, so its address must not change while the state is
    // in use.
    state_.host = this;
}

// Defaulted here, where CDocManager and CMainFrame are complete types, as the deleters of the
// unique pointers need.
CZEKApp::~CZEKApp() = default;

// Returns false when the frame cannot be loaded; the window is then not shown and the range type
// is not set.
bool CZEKApp::InitInstance()
{
    std::setlocale(LC_ALL, "");
    // Must come before the first Text() call and before the frame is built, or both would get
    // texts from before the language was chosen.
    UseLanguage();
    QApplication::setApplicationDisplayName(Text(kApplicationName));
    RegisterTemplates();
    frame_ = std::make_unique<CMainFrame>(*this, *documents_);
    if (!frame_->LoadFrame())
        return false;
    frame_->show();
    state_.range_type = 7;
    return true;
}

// The pack of the wanted language, else the built-in German texts; Qt's
// own dialogs and buttons follow them.
void CZEKApp::UseLanguage()
{
    MakeLanguageSupport()->LoadBestLanguage(vlk::ZekResources());
    // Asked after loading, so Qt follows the language that was really loaded, also when the wanted
    // one was not to be had.
    vlk::UseQtTranslations(TextsLanguageCode());
}

vlk::MessageAnswer CZEKApp::ShowMessage(const vlk::CMessage& message)
{
    return vlk::ShowMessage(frame_.get(), message);
}

// Before the frame exists the permission is refused.
bool CZEKApp::GrantIGrPermission()
{
    return frame_ && frame_->GrantIGrPermission();
}

// Without a write password the write goes ahead unasked; with one the prompt must be accepted. An
// unreadable password refuses the write and shows the reason, so that it does not pass for a
// missing one.
bool CZEKApp::ConfirmWrite()
{
    std::string why;
    switch (CPasswordStore().WritePassword(&why)) {
    case WritePasswordState::None:
        return true;
    // The braces keep the prompt local to this case; without them the next label would jump past
    // its initialisation.
    case WritePasswordState::Set: {
        CWritePasswordPrompt prompt(frame_.get());
        return vlk::RunModal(prompt) == QDialog::Accepted;
    }
    case WritePasswordState::Unreadable:
        break;
    }
    const std::uint32_t id = vlk::zek_text::kWritePasswordUnreadable;
    vlk::ShowMessage(frame_.get(), {id, QString::fromStdString(vlk::ZekResources().FormatString(id, {why})), {}});
    return false;
}

// Needs the frame, so InitInstance must have succeeded first.
void CZEKApp::OpenFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        frame_->sets().OpenFile(path);
}

int CZEKApp::ExitInstance()
{
    // The frame was given references to this object and to the document manager, so it goes while
    // both still exist.
    frame_.reset();
    return 0;
}

// PC sets and handheld sets share the number 162, so a template has to be told apart by its kind,
// not by its number. The frame test relies on this order.
void CZEKApp::RegisterTemplates()
{
    documents_->AddTemplate({159, DocKind::RelayParameters, "CZEKDocParameter", Make<CZEKDocParameter>(state_),
                             MakeView<CViewParameter>});
    documents_->AddTemplate({160, DocKind::TripValues, "CZEKDocAusloesewerte", Make<CZEKDocAusloesewerte>(state_),
                             MakeView<CViewAusloesewerte>});
    documents_->AddTemplate({162, DocKind::PcSet, "CZEKDocPCParameter", Make<CZEKDocPCParameter>(state_),
                             MakeView<CViewParameter>});
    documents_->AddTemplate({162, DocKind::PalmSet, "CZEKDocPalmParameter", Make<CZEKDocPalmParameter>(state_),
                             MakeView<CViewParameter>});
}

void CZEKApp::OnAbout()
{
    ShowAbout(frame_.get());
}

void CZEKApp::OnDirectories()
{
    // The callback captures this object and shows the store's own error texts over the frame. The
    // store is local, so the callback ends with this call.
    CPasswordStore store([this](const std::string& text) {
        vlk::ShowMessage(frame_.get(), {kFailedToSetRegistry, QString::fromStdString(text), {}});
    });
    vlk::CFolderChoiceDialog dialog(vlk::ZekResources(), QString::fromStdString(store.GetParameterDirectory()),
                                    frame_.get());
    // Cancelling leaves the stored directory as it was.
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return;
    if (!store.SetParameterDirectory(dialog.CurrentSelection().toStdString()))
        vlk::ShowMessage(frame_.get(), {kFailedToSetRegistry, Text(kFailedToSetRegistry), {}});
}

void CZEKApp::OnIGrPassword()
{
    // The check runs before the dialog is made; when it fails, the password stays untouched.
    if (!IGrPasswordReadable(frame_.get()))
        return;
    CIGrPasswordDialog dialog(frame_.get());
    vlk::RunModal(dialog);
}

// A write password that cannot be read is not replaced: the dialog would
// offer to insert one without the old one.
void CZEKApp::OnWritePassword()
{
    std::string why;
    // Both other states, no password and a readable one, go on to the dialog.
    if (CPasswordStore().WritePassword(&why) == WritePasswordState::Unreadable) {
        const std::uint32_t id = vlk::zek_text::kWritePasswordNotChanged;
        vlk::ShowMessage(frame_.get(), {id, QString::fromStdString(vlk::ZekResources().FormatString(id, {why})), {}});
        return;
    }
    CWritePasswordDialog dialog(frame_.get());
    vlk::RunModal(dialog);
}

void CZEKApp::OnLanguage()
{
    CLanguageDialog dialog(frame_.get());
    vlk::RunModal(dialog);
}

void CZEKApp::OnPrintSetup()
{
    PrintSetup();
}

}  // namespace zek
