#include "documents/zek_doc_parameter.h"

#include <algorithm>

#include "commands/command_ids.h"
#include "device/device_client.h"
#include "device/relay_fault.h"
#include "device/relay_operations.h"
#include "documents/document_host.h"
#include "documents/parameter_files.h"
#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "relay/relay_link.h"

namespace zek {

CZEKDocParameter::CZEKDocParameter(CProgramState& state)
    : CZEKDocBasisParameter(DocKind::RelayParameters, SetPlace::Relay, state)
{
    AnswerFrom(*this, Rows());
    if (state_.relay) {
        connect(state_.relay, &CRelayLink::ParametersRead, this, &CZEKDocParameter::OnParametersRead);
        connect(state_.relay, &CRelayLink::ParametersWritten, this, &CZEKDocParameter::OnParametersWritten);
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
    static const CCommandRow<Doc> rows[] = {
        {cmd::kRelaySave, &Doc::OnWrite, &Doc::CanWrite},
        {cmd::kRelayToPc, &Doc::OnStore, &Doc::IsConnected},
        {cmd::kPcToRelay, &Doc::OnFetch, &Doc::IsConnected},
        {cmd::kRefresh, &Doc::Refresh, &Doc::CanRead},
    };
    return rows;
}

// The read starts once; the block arrives with ParametersRead.
vlk::dt_parameter* CZEKDocParameter::GetParameters()
{
    if (has_block_)
        return Fetched(true);
    if (!read_pending_ && !sent_)
        StartRead();
    return nullptr;
}

void CZEKDocParameter::StartRead()
{
    if (!state_.relay)
        return;
    read_pending_ = true;
    state_.relay->ReadParameters();
}

bool CZEKDocParameter::IsConnected() const
{
    return state_.relay && state_.relay->connected();
}

bool CZEKDocParameter::CanRead() const
{
    return IsConnected() && !state_.relay->busy();
}

void CZEKDocParameter::Refresh()
{
    if (!CanRead())
        return;
    if (IsChanged()) {
        const std::uint32_t id = vlk::zek_text::kRefreshDiscards;
        if (host().ShowMessage({id, Text(id), {}, vlk::MessageButtons::YesNo, vlk::MessageIcon::Question}) !=
            vlk::MessageAnswer::Yes)
            return;
    }
    StartRead();
}

// A block that arrives replaces the one shown; a failed read says why and
// offers to read again.
void CZEKDocParameter::OnParametersRead(const CReadReport& report)
{
    if (!read_pending_)
        return;
    read_pending_ = false;
    if (!report.HasBlock()) {
        const std::string cause = FaultText(report.fault, report.code);
        const QString text =
            QString::fromStdString(vlk::ZekResources().FormatString(vlk::zek_text::kReadFailed, {cause}));
        const vlk::CMessage question{vlk::zek_text::kReadFailed, text, {}, vlk::MessageButtons::YesNo,
                                     vlk::MessageIcon::Warning};
        const std::string note = vlk::ZekResources().FormatString(vlk::zek_text::kReadFailedNote, {cause});
        emit ReadFailed(QString::fromStdString(note));
        if (host().ShowMessage(question) == vlk::MessageAnswer::Yes && IsConnected())
            StartRead();
        return;
    }
    relay_block_ = report.block;
    vlk::dt_parameter shown = report.block;
    shown.range_type = state_.range_type;
    TakeBlock(shown);
    // A block with a wrong checksum shows the defaults, which only reach
    // the relay when the user writes them.
    MarkChanged(report.result == ReadBlockResult::ChecksumWrong);
}

// The first block arrives; a later one replaces the one shown.
void CZEKDocParameter::TakeBlock(const vlk::dt_parameter& block)
{
    const bool first = !has_block_;
    parameters_ = block;
    has_block_ = true;
    Fetched(true);
    if (first)
        emit ParametersArrived();
    else
        UpdateParameterView();
}

bool CZEKDocParameter::CanWrite() const
{
    return has_block_ && IsChanged() && state_.relay && !state_.relay->busy();
}

bool CZEKDocParameter::StartWrite()
{
    if (!CanWrite() || !host().ConfirmWrite())
        return false;
    sent_ = parameters_;
    state_.relay->WriteParameters(parameters_, relay_block_);
    return true;
}

bool CZEKDocParameter::SaveParameters()
{
    close_after_write_ = StartWrite();
    return false;
}

// Unchanged only once the relay holds what was written (by its read-back,
// also after a write that failed), and only when the set was not edited
// while it went.
void CZEKDocParameter::OnParametersWritten(const CWriteReport& report)
{
    if (!sent_)
        return;
    const bool edited_meanwhile = parameters_ != *sent_;
    sent_.reset();
    const bool close = close_after_write_;
    close_after_write_ = false;
    if (report.read_back.result == ReadBlockResult::Ok)
        relay_block_ = report.read_back.block;
    // The mark shows what the relay holds before the message tells why.
    const bool holds_set = report.holds == RelayHolds::Sent && !edited_meanwhile;
    if (holds_set)
        MarkChanged(false);
    if (!report.taken || report.holds != RelayHolds::Sent)
        ReportWrite(report);
    if (holds_set && close)
        emit CloseRequested();
    emit WriteEnded(holds_set);
}

void CZEKDocParameter::ReportWrite(const CWriteReport& report) const
{
    const auto format = [](std::uint32_t id, const std::string& argument) {
        return QString::fromStdString(vlk::ZekResources().FormatString(id, {argument}));
    };
    const std::string read_back_cause = FaultText(report.read_back.fault, report.read_back.code);
    if (report.taken) {
        if (report.holds == RelayHolds::Unknown)
            host().ShowMessage({vlk::zek_text::kWrittenReadBackFailed,
                                format(vlk::zek_text::kWrittenReadBackFailed, read_back_cause), {}});
        else
            host().ShowMessage({vlk::zek_text::kReadBackDiffers, Text(vlk::zek_text::kReadBackDiffers), {}});
        return;
    }
    QString holds;
    switch (report.holds) {
    case RelayHolds::Sent:
        holds = Text(vlk::zek_text::kRelayHoldsNewSet);
        break;
    case RelayHolds::Previous:
        holds = Text(vlk::zek_text::kRelayHoldsOldSet);
        break;
    case RelayHolds::Other:
        holds = Text(vlk::zek_text::kReadBackDiffers);
        break;
    case RelayHolds::Unknown:
        // A block whose caller gave up is never sent later: only a read tells.
        holds = format(vlk::zek_text::kRelayHoldsUnknown, read_back_cause) + "\n" +
                Text(vlk::zek_text::kWriteNotTakenLater);
        break;
    }
    const QString cause = format(vlk::zek_text::kFaultCause, FaultText(report.fault, report.code));
    host().ShowMessage({kWriteFailedText, Text(kWriteFailedText) + "\n" + cause + "\n" + holds, {}});
}

void CZEKDocParameter::OnStore()
{
    if (!has_block_) {
        host().ShowMessage({vlk::zek_text::kNothingRead, Text(vlk::zek_text::kNothingRead), {}, vlk::MessageButtons::Ok,
                            vlk::MessageIcon::Information});
        return;
    }
    const std::optional<QString> path = ChooseParameterFileToSave(ParameterDirectory(host()));
    if (path && WriteParameterFileFor(host(), path->toStdString(), parameters_)) {
        state_.current_pc_path = *path;
        if (state_.relay)
            state_.relay->RecordFileOperation(records::Operation::StoreToFile, parameters_, *path);
    }
}

// A PC file of the relay's hardware type replaces the block, as a change
// that reaches the relay only when the user writes it. Before the relay's
// block was read, the file brings the whole set (a relay whose read fails
// is mended so: fetch a file, then write it).
void CZEKDocParameter::OnFetch()
{
    const QString path = ChooseParameterFileToOpen(host());
    vlk::dt_parameter read;
    if (path.isEmpty() || !ReadParameterFileFor(host(), path, read))
        return;
    const std::int32_t relay_type = has_block_ ? parameters_.hardware_type : state_.relay->hardware_type();
    if (read.hardware_type != relay_type) {
        host().ShowMessage({kHardwareTypesDifferText, Text(kHardwareTypesDifferText), {}});
        return;
    }
    if (!KeepIGrRowsUnlessGranted(read))
        return;
    TakeBlock(read);
    MarkChanged(true);
    if (state_.relay)
        state_.relay->RecordFileOperation(records::Operation::FetchFromFile, parameters_, path);
}

// The I>> stage changes only under the I>> password: without it the
// relay's I>> rows stay, and the user is told. Before the relay's set was
// read its rows are not known: without the password nothing is fetched.
bool CZEKDocParameter::KeepIGrRowsUnlessGranted(vlk::dt_parameter& fetched)
{
    constexpr std::size_t kIGrBytes[] = {vlk::param_byte::kFactorI2, vlk::param_byte::kTimeI2};
    const auto differs_at = [&](std::size_t byte) { return fetched.block[byte] != parameters_.block[byte]; };
    const bool differs = !has_block_ || std::any_of(std::begin(kIGrBytes), std::end(kIGrBytes), differs_at);
    if (!differs || state_.igr_permission || host().GrantIGrPermission())
        return true;
    const std::uint32_t id = has_block_ ? vlk::zek_text::kIGrRowsKept : vlk::zek_text::kIGrRowsUnknown;
    host().ShowMessage({id, Text(id), {}, vlk::MessageButtons::Ok, vlk::MessageIcon::Information});
    if (!has_block_)
        return false;
    for (const std::size_t byte : kIGrBytes)
        fetched.block[byte] = parameters_.block[byte];
    return true;
}

}  // namespace zek
