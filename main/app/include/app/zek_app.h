#pragma once
// The application object of the main program: start-up in a fixed order
// (locale, settings, language pack, document templates, main frame, range
// type), the program-wide values, and the application's own commands
// (About, passwords, parameter directory, language, print defaults). It is
// the documents' host: their messages go to the main frame's window. The
// Qt application must exist first. GUI thread only.

#include <QStringList>

#include <memory>
#include <span>

#include "commands/command_target.h"
#include "documents/document_host.h"
#include "documents/program_state.h"

namespace zek {

class CDocManager;
class CMainFrame;

class CZEKApp : public CCommandTarget, public CDocumentHost {
public:
    CZEKApp();
    ~CZEKApp() override;

    // False when the main frame could not be made; the program then ends.
    bool InitInstance();
    int ExitInstance();
    // Opens PC parameter files given when the program was started.
    void OpenFiles(const QStringList& paths);

    CMainFrame* main_frame() const { return frame_.get(); }
    CDocManager& documents() const { return *documents_; }
    CProgramState& state() { return state_; }

    vlk::MessageAnswer ShowMessage(const vlk::CMessage& message) override;
    // A write to the relay goes on unasked only when no write password is
    // set; settings that cannot be read refuse it.
    bool ConfirmWrite() override;
    bool GrantIGrPermission() override;

private:
    static std::span<const CCommandRow<CZEKApp>> Rows();
    void RegisterTemplates();

    void OnAbout();
    void OnDirectories();
    void OnIGrPassword();
    void OnWritePassword();
    void UseLanguage();
    void OnLanguage();
    void OnPrintSetup();

    CProgramState state_;
    std::unique_ptr<CDocManager> documents_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace zek
