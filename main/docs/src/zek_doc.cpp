/*
 * Moves a parameter block or trip record between the relay, a PC file or the handheld and the
 * document that shows it. PC and handheld sets load and save within the call, so the base Save can
 * finish at once. Relay traffic is asynchronous: a request goes out, and a signal from the relay
 * link later completes it, marks the set or closes the window. Kind and set name together key the
 * record in the shared open-sets list, so the name must be set in OnNewDocument before anything is
 * marked or fetched.
 */
#include "docs/zek_doc.h"

#include "commands/command_ids.h"
#include "device/palm_client.h"
#include "docs/parameter_files.h"
#include "relay/relay_link.h"
#include "docs/texts.h"
#include "lang/zek_texts.h"
#include "ui/message_box.h"

namespace zek {
namespace {

// These numbers are keys into the text resources; for message boxes the same number also goes
// along as the message's id.
constexpr std::uint32_t kParameterTitle = 1456;
constexpr std::uint32_t kTripValuesTitle = 1476;
constexpr std::uint32_t kNewSetTitle = 1479;
constexpr std::uint32_t kWriteFailed = 1453;
constexpr std::uint32_t kHardwareTypesDiffer = 57363;
constexpr std::uint32_t kPalmSaveFailed = 57366;


}  // namespace

// The three signals take no arguments, which lets one loop over member pointers connect them all.
// The state is kept by reference and must outlive the document.
CZEKDoc::CZEKDoc(DocKind kind, SetPlace place, CProgramState& state)
    : CDocument(static_cast<int>(kind)), state_(state), place_(place)
{
    // Windows that show several sets (coordination) follow any of them.
    for (auto signal : {&CZEKDoc::ParametersEdited, &CZEKDoc::ParametersArrived, &CZEKDoc::ViewUpdateNeeded})
        connect(this, signal, &state_.events, &CProgramEvents::SetChanged);
}

CZEKDoc::~CZEKDoc()
{
    // Covers a document that goes without its window having closed; after OnCloseDocument this
    // second call does nothing.
    ReleaseDocument();
}

void CZEKDoc::ReleaseDocument()
{
    if (released_)
        return;
    // Set before the list is touched, so a call that comes back in here ends at the test above.
    released_ = true;
    // A set may be nameless, such as a handheld document made without a current name; then no
    // record is looked up.
    if (!set_name_.isEmpty())
        state_.open_sets.Remove(template_kind(), set_name_);
    state_.SetOpen(template_kind(), false);
}

void CZEKDoc::SetSetName(const QString& name)
{
    set_name_ = name;
}

void CZEKDoc::MarkChanged(bool changed)
{
    SetModified(changed);
    state_.open_sets.SetChanged(template_kind(), set_name_, changed);
}

bool CZEKDoc::Save()
{
    // SaveParameters may replace set_name_, so the old name is copied first. A PC set saved under
    // a new path then differs here and is renamed in the list; a handheld set keeps its name and
    // raises no SetRenamed.
    const QString old_name = set_name_;
    if (!SaveParameters())
        return false;
    MarkChanged(false);
    if (set_name_ != old_name) {
        state_.open_sets.Rename(template_kind(), old_name, set_name_);
        emit SetRenamed(template_kind(), old_name, set_name_);
    }
    emit Saved();
    return true;
}

CZEKDocParameter::CZEKDocParameter(CProgramState& state)
    : CZEKDocBasisParameter(DocKind::RelayParameters, SetPlace::Relay, state)
{
    // Without a relay link the document still works as an object, but GetParameters keeps
    // returning null and CanWrite stays false.
    if (state_.relay) {
        connect(state_.relay, &CRelayLink::ParametersRead, this,
                [this](ReadBlockResult result, const vlk::dt_parameter& block) {
                    OnParametersRead(static_cast<int>(result), block);
                });
        connect(state_.relay, &CRelayLink::ParametersWritten, this,
                [this](WriteOutcome outcome) { OnParametersWritten(static_cast<int>(outcome)); });
    }
}

void CZEKDocParameter::OnNewDocument()
{
    SetTitle(Text(kParameterTitle));
    SetSetName(title());
}

std::span<const CCommandRow<CZEKDocParameter>> CZEKDocParameter::Rows()
{
    using Doc = CZEKDocParameter;
    // Toolbar-style and menu ids come in pairs that share handler and condition, so both must be
    // changed together. The table is static because the returned span only points at it.
    static const CCommandRow<Doc> rows[] = {
        {cmd::kRelaySave, &Doc::OnWrite, &Doc::CanWrite},    {cmd::kMenuRelaySave, &Doc::OnWrite, &Doc::CanWrite},
        {cmd::kRelayToPc, &Doc::OnStore, &Doc::HasBlock},    {cmd::kMenuRelayToPc, &Doc::OnStore, &Doc::HasBlock},
        {cmd::kPcToRelay, &Doc::OnFetch, &Doc::HasBlock},    {cmd::kMenuPcToRelay, &Doc::OnFetch, &Doc::HasBlock},
    };
    return rows;
}

bool CZEKDocParameter::RunCommand(CommandId id)
{
    return CCommandRows<CZEKDocParameter>(Rows()).Run(*this, id);
}

std::optional<CCommandState> CZEKDocParameter::CommandState(CommandId id) const
{
    return CCommandRows<CZEKDocParameter>(Rows()).State(*this, id);
}

// The read starts once; the block arrives with ParametersRead.
vlk::dt_parameter* CZEKDocParameter::GetParameters()
{
    if (has_block_)
        return Fetched(true);
    if (!read_started_ && state_.relay) {
        // Set before the request, because OnParametersRead drops a block that arrives while this
        // flag is off.
        read_started_ = true;
        state_.relay->ReadParameters();
    }
    // Null here means not yet: the caller waits for ParametersArrived and asks again.
    return nullptr;
}

void CZEKDocParameter::OnParametersRead(int result, const vlk::dt_parameter& block)
{
    const auto read = static_cast<ReadBlockResult>(result);
    // A block is taken only if this document asked for one and holds none yet; a later arrival
    // would otherwise overwrite the user's edits. Any other result leaves the document without a
    // block.
    if (!read_started_ || has_block_ || (read != ReadBlockResult::Ok && read != ReadBlockResult::ChecksumWrong))
        return;
    parameters_ = block;
    // The range type chosen in the program replaces the one that came with the block.
    parameters_.range_type = state_.range_type;
    // Must be on before ParametersArrived goes out, so that a view answering the signal with
    // GetParameters gets the block.
    has_block_ = true;
    Fetched(true);
    emit ParametersArrived();
    // A block with a wrong checksum shows the defaults, which only reach
    // the relay when the user writes them.
    if (read == ReadBlockResult::ChecksumWrong)
        MarkChanged(true);
}

bool CZEKDocParameter::CanWrite() const
{
    return has_block_ && IsChanged() && state_.relay && !state_.relay->busy();
}

bool CZEKDocParameter::StartWrite()
{
    // CanWrite comes first, so the user is not questioned when nothing could be sent. With no
    // confirm_write installed the write goes ahead unasked.
    if (!CanWrite() || (state_.confirm_write && !state_.confirm_write()))
        return false;
    // The copy shows later whether the block was edited during the write, and its presence marks
    // the write as this document's own.
    sent_ = parameters_;
    state_.relay->WriteParameters(parameters_);
    return true;
}

bool CZEKDocParameter::SaveParameters()
{
    // False even when the write has started: the base Save must not clear the changed mark before
    // the relay has answered. The close follows from OnParametersWritten through CloseRequested.
    close_after_write_ = StartWrite();
    return false;
}

// Unchanged only once the relay holds what was written, and only when the
// set was not edited while it went.
void CZEKDocParameter::OnParametersWritten(int outcome)
{
    // An outcome without a sent block belongs to a write this document did not start.
    if (!sent_)
        return;
    // Compared before the copy is dropped. If a value was sent as 5 and is 6 by now, the blocks
    // differ, the set stays changed and the requested close is not carried out.
    const bool edited_meanwhile = parameters_ != *sent_;
    sent_.reset();
    const bool close = close_after_write_;
    // Cleared for every outcome, so a close asked for with a failed write cannot take effect after
    // a later one.
    close_after_write_ = false;
    switch (static_cast<WriteOutcome>(outcome)) {
    case WriteOutcome::Written:
        if (edited_meanwhile)
            return;
        MarkChanged(false);
        if (close)
            emit CloseRequested();
        return;
    case WriteOutcome::Failed:
        vlk::ShowMessage(nullptr, {kWriteFailed, Text(kWriteFailed) + "\n" + Text(vlk::zek_text::kWriteNotTakenLater), {}});
        return;
    case WriteOutcome::ReadBackDiffers:
        vlk::ShowMessage(nullptr, {vlk::zek_text::kReadBackDiffers, Text(vlk::zek_text::kReadBackDiffers), {}});
        return;
    }
}

// Storing makes a copy only: the set's name and changed mark stay as they are, since the relay has
// received nothing.
void CZEKDocParameter::OnStore()
{
    const std::optional<QString> path = ChooseParameterFileToSave(ParameterDirectory());
    if (path && WriteParameterFileFor(path->toStdString(), parameters_)) {
        state_.current_pc_path = *path;
        if (state_.relay)
            state_.relay->RecordFileOperation(records::Operation::StoreToFile, parameters_, *path);
    }
}

// A PC file of the relay's hardware type replaces the block, as a change
// that reaches the relay only when the user writes it.
void CZEKDocParameter::OnFetch()
{
    const QString path = ChooseParameterFileToOpen();
    // Read into a separate block, so that a cancelled choice, an unreadable file or a wrong
    // hardware type leaves the shown set untouched.
    vlk::dt_parameter read;
    if (path.isEmpty() || !ReadParameterFileFor(path, read))
        return;
    if (read.hardware_type != parameters_.hardware_type) {
        vlk::ShowMessage(nullptr, {kHardwareTypesDiffer, Text(kHardwareTypesDiffer), {}});
        return;
    }
    parameters_ = read;
    UpdateParameterView();
    MarkChanged(true);
    if (state_.relay)
        state_.relay->RecordFileOperation(records::Operation::FetchFromFile, parameters_, path);
}

CZEKDocAusloesewerte::CZEKDocAusloesewerte(CProgramState& state)
    : CZEKDoc(DocKind::TripValues, SetPlace::Relay, state)
{
    // Registers this document as the one whose trip values the rest of the program sees.
    state_.trip_document = this;
    if (state_.relay)
        connect(state_.relay, &CRelayLink::TripValuesRead, this, &CZEKDocAusloesewerte::OnTripValuesRead);
}

CZEKDocAusloesewerte::~CZEKDocAusloesewerte()
{
    // Only the registered document clears the pointer, so one that has been replaced does not
    // unregister its successor. The signal follows the clearing, so listeners already find no
    // document.
    if (state_.trip_document == this) {
        state_.trip_document = nullptr;
        emit state_.events.TripValuesChanged();
    }
}

void CZEKDocAusloesewerte::OnNewDocument()
{
    SetTitle(Text(kTripValuesTitle));
    SetSetName(title());
}

// Only sends the request; the values change when OnTripValuesRead is called with the answer.
void CZEKDocAusloesewerte::Refresh()
{
    if (state_.relay)
        state_.relay->ReadTripValues();
}

// A failed read keeps what is shown, unless it was scaled with another
// range type than the one now in force: currents on the wrong scale go.
void CZEKDocAusloesewerte::OnTripValuesRead(bool read, const std::array<std::uint8_t, 10>& record,
                                            std::int32_t hardware_type)
{
    if (read) {
        record_ = record;
        hardware_type_ = hardware_type;
        has_values_ = true;
        values_dropped_ = false;
    } else if (range_type_ != state_.trip_range_type) {
        // Taken before has_values_ is cleared, so it tells whether there was anything to lose.
        // Example: values read under range type 7, type changed to 5, read fails: the values go
        // and this is true. Had the type still been 7, they would have stayed.
        values_dropped_ = has_values_;
        has_values_ = false;
    }
    // Updated after a failure too, so a further failed read under the same type changes nothing
    // more.
    range_type_ = state_.trip_range_type;
    emit ViewUpdateNeeded();
    emit state_.events.TripValuesChanged();
}

std::span<const CCommandRow<CZEKDocPCParameter>> CZEKDocPCParameter::Rows()
{
    static const CCommandRow<CZEKDocPCParameter> rows[] = {
        {cmd::kPcSave, &CZEKDocPCParameter::OnSave},
        {cmd::kMenuPcSave, &CZEKDocPCParameter::OnSave},
    };
    return rows;
}

bool CZEKDocPCParameter::RunCommand(CommandId id)
{
    return CCommandRows<CZEKDocPCParameter>(Rows()).Run(*this, id);
}

std::optional<CCommandState> CZEKDocPCParameter::CommandState(CommandId id) const
{
    return CCommandRows<CZEKDocPCParameter>(Rows()).State(*this, id);
}

// Tests the beginning only, so a name with something added after the new-set title also counts as
// having no file.
bool CZEKDocPCParameter::IsNewSetName(const QString& name)
{
    return name.isEmpty() || name.startsWith(Text(kNewSetTitle));
}

void CZEKDocPCParameter::OnNewDocument()
{
    // The path has to be in the shared state before the document is made; an empty one asks for a
    // new set.
    SetTitle(state_.current_pc_path.isEmpty() ? Text(kNewSetTitle) : state_.current_pc_path);
    SetSetName(title());
}

// A new set starts as the default block of the chosen hardware type; a
// file is read from the path the set is named after.
vlk::dt_parameter* CZEKDocPCParameter::GetParameters()
{
    if (IsNewSetName(set_name())) {
        // Runs on every call for a set without a file, so asking again puts the defaults back over
        // any edits.
        vlk::SetDefaultParameters(parameters_, state_.current_hardware_type);
        return Fetched(true);
    }
    vlk::dt_parameter read;
    if (!ReadParameterFileFor(set_name(), read))
        return Fetched(false);
    parameters_ = read;
    return Fetched(true);
}

// Offered under its own name, or in the parameter directory when it has no
// file yet; never under the name of another open set.
bool CZEKDocPCParameter::SaveParameters()
{
    const QString initial = IsNewSetName(set_name()) ? InParameterDirectory() : set_name();
    const std::optional<QString> path = ChooseParameterFileToSave(initial);
    if (!path)
        return false;
    // This document is passed along so that saving under its own present name is not refused.
    if (state_.open_sets.OtherNamed(*path, this)) {
        const QString text = QString::fromStdString(
            vlk::ZekResources().FormatString(vlk::zek_text::kSetNameTaken, {path->toStdString()}));
        vlk::ShowMessage(nullptr, {vlk::zek_text::kSetNameTaken, text, {}});
        return false;
    }
    if (!WriteParameterFileFor(path->toStdString(), parameters_))
        return false;
    // Path, title and name change only after the file is written. The new set name is what makes
    // Save rename the open-sets record.
    state_.current_pc_path = *path;
    SetTitle(*path);
    SetSetName(*path);
    return true;
}

void CZEKDocPalmParameter::OnNewDocument()
{
    SetTitle(state_.current_palm_set_name.isEmpty() ? Text(kNewSetTitle) : state_.current_palm_set_name);
    // Unlike the title, the name stays empty when no handheld set is chosen.
    SetSetName(state_.current_palm_set_name);
}

std::span<const CCommandRow<CZEKDocPalmParameter>> CZEKDocPalmParameter::Rows()
{
    static const CCommandRow<CZEKDocPalmParameter> rows[] = {
        {cmd::kPalmSave, &CZEKDocPalmParameter::OnSave, &CZEKDocPalmParameter::IsChanged},
        {cmd::kMenuPalmSave, &CZEKDocPalmParameter::OnSave, &CZEKDocPalmParameter::IsChanged},
    };
    return rows;
}

bool CZEKDocPalmParameter::RunCommand(CommandId id)
{
    return CCommandRows<CZEKDocPalmParameter>(Rows()).Run(*this, id);
}

std::optional<CCommandState> CZEKDocPalmParameter::CommandState(CommandId id) const
{
    return CCommandRows<CZEKDocPalmParameter>(Rows()).State(*this, id);
}

vlk::dt_parameter* CZEKDocPalmParameter::GetParameters()
{
    // The shown name is turned into the stored one here and in SaveParameters alike, so both reach
    // the same set on the handheld.
    if (!state_.palm || !state_.palm->ReadSet(state_.palm_names.Stored(set_name()), parameters_))
        return Fetched(false);
    parameters_.range_type = state_.range_type;
    return Fetched(true);
}

bool CZEKDocPalmParameter::SaveParameters()
{
    // A missing handheld and a failed save end in the same message, and the set stays changed.
    if (state_.palm && state_.palm->SaveSet(state_.palm_names.Stored(set_name()), parameters_))
        return true;
    vlk::ShowMessage(nullptr, {kPalmSaveFailed, Text(kPalmSaveFailed), {}});
    return false;
}

}  // namespace zek
