/*
 * Carries out the handheld's commands: connecting, opening, deleting and renaming its sets, and
 * copying them to and from PC files. The client is created on first use and shared through the
 * program state, while the connection state itself is kept by the main frame. Commands that touch
 * the handheld first check that it still answers, then work set by set, and those that add or
 * delete sets rebuild the tree branch afterwards. Names in the tree are the shown form; palm_names
 * gives the stored name that the client needs.
 */
#include "app/palm_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardItem>

#include <filesystem>
#include <system_error>

#include "app/doc_manager.h"
#include "app/main_frame.h"
#include "app/set_commands.h"
#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "device/palm_client.h"
#include "documents/document_host.h"
#include "documents/palm_names.h"
#include "documents/parameter_files.h"
#include "documents/texts.h"
#include "documents/zek_doc.h"
#include "model/parameter_file.h"
#include "palmcallwire/handheld_folder.h"
#include "palmcallwire/set_names.h"
#include "passwords/password_store.h"
#include "ui/folder_browser.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"
#include "views/new_name_dialog.h"

namespace zek {
namespace {

enum : std::uint32_t {
    kNoLongerConnected = 57347,
    kRenameFailed = 57351,
    kFileUnreadable = 57352,
    kNameExists = 57353,
    kPalmWriteFailed = 57354,
    kTargetFolderTitle = 57355,
    kTargetFolderText = 57356,
    kAskClosePalmSets = 57357,
    kAskDeleteMarked = 57358,
    kAskDeleteChanged = 57359,
    kAskDeleteOpen = 57360,
    kNoHandheld = 57367,
};

QStringList OpenSetNames(const COpenSets& sets)
{
    QStringList names;
    for (const COpenSet& set : sets.records())
        if (set.kind == DocKind::PalmSet)
            names << set.name;
    return names;
}

}  // namespace

std::span<const CCommandRow<CPalmCommands>> CPalmCommands::Rows()
{
    using Palm = CPalmCommands;
    static const CCommandRow<Palm> rows[] = {
        {cmd::kPalmConnect, &Palm::Connect, &Palm::CanConnect},
        {cmd::kPalmDisconnect, &Palm::Disconnect, &Palm::IsConnected},
        {cmd::kPalmDelete, &Palm::DeleteMarked, &Palm::CaretSetClosed},
        {cmd::kPalmRename, &Palm::RenameCaret, &Palm::CaretSetClosed},
        {cmd::kPcToPalm, &Palm::CopyPcFilesToPalm, &Palm::IsConnected},
        {cmd::kPalmToPc, &Palm::CopyMarkedToPc, &Palm::CaretIsSet},
        {cmd::kPalmClose, &Palm::CloseSets, &Palm::SetOpen},
        {cmd::kPalmFolder, &Palm::ChooseFolder},
    };
    return rows;
}

CPalmCommands::CPalmCommands(CProgramState& state, CDocManager& documents, CWorkspaceBar& workspace,
                             CSetCommands& sets, CMainFrame& frame)
    : QObject(&frame), state_(state), documents_(documents), workspace_(workspace), sets_(sets), frame_(frame)
{
    AnswerFrom(*this, Rows());
}

CPalmCommands::~CPalmCommands()
{
    // The client is destroyed with this object, so the shared pointer must not outlive it.
    state_.palm = nullptr;
}

// The commands' questions and messages, and the client's, go to the
// program's host, whose main frame is their window.
void CPalmCommands::Tell(std::uint32_t id, const QString& text)
{
    state_.host->ShowMessage({id, text.isEmpty() ? Text(id) : text, {}});
}

bool CPalmCommands::Ask(std::uint32_t id, const QString& name)
{
    // With a name, the text is a pattern that the name is put into; without one it is shown as it
    // stands. An answer other than Yes counts as a refusal.
    const QString text =
        name.isEmpty() ? Text(id) : QString::fromStdString(vlk::ZekResources().FormatString(id, {name.toStdString()}));
    // Every question here deletes, replaces or closes: Enter keeps things.
    return state_.host->ShowMessage({id, text, {}, vlk::MessageButtons::YesNo, vlk::MessageIcon::Question,
                                     vlk::MessageAnswer::No}) == vlk::MessageAnswer::Yes;
}

// Creates the client at the first call and publishes it in the program state; until then
// state_.palm stays as it was, so its other users have to test it.
CPalmClient& CPalmCommands::Client()
{
    if (!client_) {
        client_ = std::make_unique<CPalmClient>([this](std::uint32_t id, const std::string& text) {
            state_.host->ShowMessage({id, QString::fromStdString(text), {}});
        });
        state_.palm = client_.get();
    }
    return *client_;
}

bool CPalmCommands::StillConnected()
{
    if (Client().IsConnected())
        return true;
    Tell(kNoLongerConnected);
    return false;
}

void CPalmCommands::RefreshBranch()
{
    std::vector<std::string> names;
    // The client numbers its sets from 1. A name that cannot be read becomes an empty string, so
    // the following names keep their positions; without a count the branch is rebuilt empty.
    if (const auto count = Client().GetSetCount())
        for (std::uint16_t i = 1; i <= *count; ++i)
            names.push_back(Client().GetSetName(i).value_or(std::string()));
    // The old branch goes first, since the new one is built whole. Reset replaces the name table
    // and supplies the names that the tree shows.
    workspace_.RemoveBranch(ItemData::PalmRoot, ItemData::PalmSet);
    workspace_.AddPalmBranch(state_.palm_names.Reset(names));
}

// Relay and handheld exclude each other (CMainFrame::CanConnect).
bool CPalmCommands::CanConnect() const
{
    return frame_.CanConnect();
}

bool CPalmCommands::IsConnected() const
{
    return frame_.connection_state() == ConnectionState::Palm;
}

bool CPalmCommands::CaretSetClosed() const
{
    // Concerns the caret's set alone; DeleteMarked can still meet other marked sets that are open
    // and asks about each of them.
    return CaretIsSet() && !workspace_.IsCaretSetOpen(ItemData::PalmSet, OpenSetNames(state_.open_sets));
}

bool CPalmCommands::CaretIsSet() const
{
    return IsConnected() && workspace_.IsCaretOfKind(ItemData::PalmSet);
}

bool CPalmCommands::SetOpen() const
{
    return state_.open_sets.AnyOfKind(DocKind::PalmSet);
}

void CPalmCommands::Connect()
{
    vlk::CWaitCursor wait;
    if (!Client().IsConnected()) {
        Tell(kNoHandheld);
        return;
    }
    // The branch is filled before the state changes, so the command refresh that the state change
    // causes already sees the new items.
    RefreshBranch();
    frame_.SetConnectionState(ConnectionState::Palm);
}

void CPalmCommands::Disconnect()
{
    if (state_.open_sets.AnyOfKind(DocKind::PalmSet)) {
        if (!Ask(kAskClosePalmSets))
            return;
        sets_.CloseOpenSetsOfKind(DocKind::PalmSet);
        // Closing may have been refused for some set; the connection is then kept, because that
        // set still needs it.
        if (state_.open_sets.AnyOfKind(DocKind::PalmSet))
            return;
    }
    workspace_.RemoveBranch(ItemData::PalmRoot, ItemData::PalmSet);
    // Ends the connection for the program only; the client object stays and is used again by the
    // next Connect.
    frame_.SetConnectionState(ConnectionState::None);
}

void CPalmCommands::CloseSets()
{
    sets_.CloseOpenSetsOfKind(DocKind::PalmSet);
}

void CPalmCommands::Open(QStandardItem* item)
{
    const QString name = item->text();
    // A set that is already open is brought forward without asking the handheld, so this works
    // even after the connection is lost.
    if (const CZEKDoc* open = state_.open_sets.Find(DocKind::PalmSet, name)) {
        documents_.Activate(*open);
        return;
    }
    if (!StillConnected())
        return;
    state_.current_palm_set_name = name;
    sets_.OpenSet(DocKind::PalmSet, name);
}

void CPalmCommands::DeleteMarked()
{
    // The connection is tested after the question, as it can be lost while the question is on
    // screen.
    if (!Ask(kAskDeleteMarked) || !StillConnected())
        return;
    vlk::CWaitCursor wait;
    for (QStandardItem* item : workspace_.MarkedItems(ItemData::PalmSet)) {
        const QString name = item->text();
        if (CZEKDoc* open = state_.open_sets.Find(DocKind::PalmSet, name)) {
            const bool changed = state_.open_sets.IsChanged(DocKind::PalmSet, name);
            // A No keeps this one set and goes on with the next. The question differs for a set
            // with unsaved changes.
            if (!Ask(changed ? kAskDeleteChanged : kAskDeleteOpen, name))
                continue;
            // Clears the changed mark so that closing does not offer to save into a set that is
            // about to be deleted.
            open->MarkChanged(false);
            documents_.Close(*open);
        }
        // A failure ends the loop, but the branch is still rebuilt and shows which sets are left.
        if (!Client().DeleteSet(state_.palm_names.Stored(name)))
            break;
    }
    RefreshBranch();
}

void CPalmCommands::RenameCaret()
{
    if (!StillConnected() || !workspace_.IsCaretOfKind(ItemData::PalmSet))
        return;
    vlk::CWaitCursor wait;
    QStandardItem* item = workspace_.CaretItem();
    const QString old_name = item->text();
    // The callback turns what was typed into the name the handheld would use, in its shown form,
    // or into nothing when the client cannot adapt it.
    const std::optional<QString> name = AskNewName(&frame_, old_name, [this](const QString& typed) {
        const auto adapted = Client().AdaptName(typed.toStdString());
        return adapted ? std::optional<QString>(ShownPalmName(*adapted)) : std::nullopt;
    });
    // A cancelled dialog and an unchanged name both end here without a call to the handheld.
    if (!name || *name == old_name)
        return;
    const std::string stored = name->toStdString();
    // The tree item and the name table change only once the handheld has renamed the set, so they
    // never run ahead of it.
    if (Client().RenameSet(state_.palm_names.Stored(old_name), stored))
        item->setText(state_.palm_names.Renamed(old_name, stored));
    else
        Tell(kRenameFailed);
}

void CPalmCommands::CopyPcFilesToPalm()
{
    if (!StillConnected())
        return;
    const QStringList paths = ChooseParameterFilesToOpen(*state_.host);
    vlk::CWaitCursor wait;
    // A name that cannot be adapted, an unreadable file or a failed write stops the copying. A
    // name already in use skips just that file. Files copied before a stop stay on the handheld,
    // and the refresh below shows them.
    for (const QString& path : paths) {
        const auto name = Client().AdaptName(QFileInfo(path).fileName().toStdString());
        if (!name)
            break;
        vlk::dt_parameter block;
        if (vlk::ReadParameterFile(path.toStdString(), block) != vlk::ParameterFileRead::Ok) {
            Tell(kFileUnreadable);
            break;
        }
        vlk::dt_parameter existing;
        // A successful read means that the name is taken; the block read is not used. Existing
        // sets are thus not overwritten.
        if (Client().ReadSet(*name, existing)) {
            Tell(kNameExists);
            continue;
        }
        if (!Client().WriteSet(*name, block)) {
            Tell(kPalmWriteFailed);
            break;
        }
    }
    RefreshBranch();
}

// Each set becomes a file named like it inside the chosen folder, its block
// as the set holds it (the checksum byte too); a name that would lead
// outside is skipped with a message, and an existing file is replaced only
// when the user says so.
void CPalmCommands::CopyMarkedToPc()
{
    if (!StillConnected())
        return;
    const std::vector<QStandardItem*> marked = workspace_.MarkedItems(ItemData::PalmSet);
    if (marked.empty())
        return;
    vlk::CFolderBrowser browser(vlk::ZekResources(), Text(kTargetFolderTitle), Text(kTargetFolderText),
                                ParameterDirectory(*state_.host), &frame_);
    // The browser returns 1 when a folder was chosen; otherwise nothing is copied.
    if (browser.Run() != 1)
        return;
    const QDir folder(browser.ChosenPath());
    vlk::CWaitCursor wait;
    for (const QStandardItem* item : marked) {
        const QString name = item->text();
        const std::string stored = state_.palm_names.Stored(name);
        vlk::dt_parameter block;
        // A failed read ends the whole copy; files already written remain.
        if (!Client().ReadSet(stored, block))
            return;
        const auto file_name = palm::PcFileName(stored);
        if (!file_name) {
            Tell(vlk::zek_text::kUnsafeSetName, FormattedText(vlk::zek_text::kUnsafeSetName, name));
            continue;
        }
        // The file takes the set's name byte for byte.
        const std::filesystem::path path = std::filesystem::path(folder.absolutePath().toStdString()) / *file_name;
        // With an error code the test does not throw. If the check itself fails, the file counts
        // as absent, no question is asked, and the write below decides.
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored) &&
            !Ask(vlk::zek_text::kAskReplaceFile, folder.filePath(ShownPalmName(*file_name))))
            continue;
        if (!WriteParameterFileFor(*state_.host, path, block))
            return;
    }
}

void CPalmCommands::ChooseFolder()
{
    const auto current = palm::HandheldFolder();
    const QString caption = CaptionOf(MenuText(vlk::zek_text::kMenuFrame, vlk::zek_text::kCmdPalmFolder));
    vlk::CFolderBrowser browser(vlk::ZekResources(), caption, Text(vlk::zek_text::kPalmFolderPrompt),
                                current ? QString::fromStdString(current->string()) : QDir::homePath(), &frame_);
    // The folder is stored only after a choice, and a message appears when storing it fails.
    if (browser.Run() == 1 && palm::SetHandheldFolder(browser.ChosenPath().toStdString()) != vlk::RegStatus::Ok)
        Tell(kFailedToSetRegistry);
}

// Called when the main window closes. The client object stays, so state_.palm still points to it;
// if no handheld command ever needed a client, there is nothing to release.
void CPalmCommands::Release()
{
    if (client_)
        client_->ReleaseClient();
}

}  // namespace zek
