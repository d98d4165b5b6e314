#include "docs/zek_doc.h"

#include "commands/command_ids.h"
#include "docs/parameter_files.h"
#include "lang/zek_texts.h"
#include "ui/message_box.h"

namespace zek {
namespace {

constexpr std::uint32_t kParameterTitle = 1456;
constexpr std::uint32_t kTripValuesTitle = 1476;
constexpr std::uint32_t kNewSetTitle = 1479;

QString Text(std::uint32_t id)
{
    return QString::fromStdString(vlk::ZekResources().String(id));
}

}  // namespace

CZEKDoc::CZEKDoc(DocKind kind, SetPlace place, CProgramState& state)
    : CDocument(static_cast<int>(kind)), state_(state), place_(place)
{
}

CZEKDoc::~CZEKDoc()
{
    ReleaseDocument();
}

void CZEKDoc::ReleaseDocument()
{
    if (released_)
        return;
    released_ = true;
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

void CZEKDocParameter::OnNewDocument()
{
    SetTitle(Text(kParameterTitle));
    SetSetName(title());
}

CZEKDocAusloesewerte::CZEKDocAusloesewerte(CProgramState& state)
    : CZEKDoc(DocKind::TripValues, SetPlace::Relay, state)
{
    state_.trip_document = this;
}

CZEKDocAusloesewerte::~CZEKDocAusloesewerte()
{
    if (state_.trip_document == this)
        state_.trip_document = nullptr;
}

void CZEKDocAusloesewerte::OnNewDocument()
{
    SetTitle(Text(kTripValuesTitle));
    SetSetName(title());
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

bool CZEKDocPCParameter::IsNewSetName(const QString& name)
{
    return name.isEmpty() || name.startsWith(Text(kNewSetTitle));
}

void CZEKDocPCParameter::OnNewDocument()
{
    SetTitle(state_.current_pc_path.isEmpty() ? Text(kNewSetTitle) : state_.current_pc_path);
    SetSetName(title());
}

// A new set starts as the default block of the chosen hardware type; a
// file is read from the path the set is named after.
vlk::dt_parameter* CZEKDocPCParameter::GetParameters()
{
    if (IsNewSetName(set_name())) {
        vlk::SetDefaultParameters(parameters_, state_.current_hardware_type);
        return &parameters_;
    }
    vlk::dt_parameter read;
    if (!ReadParameterFileFor(set_name(), read))
        return nullptr;
    parameters_ = read;
    return &parameters_;
}

// Offered under its own name, or in the parameter directory when it has no
// file yet; never under the name of another open set.
bool CZEKDocPCParameter::SaveParameters()
{
    const QString initial = IsNewSetName(set_name()) ? InParameterDirectory() : set_name();
    const std::optional<QString> path = ChooseParameterFileToSave(initial);
    if (!path)
        return false;
    if (state_.open_sets.OtherNamed(*path, this)) {
        const QString text = QString::fromStdString(
            vlk::ZekResources().FormatString(vlk::zek_text::kSetNameTaken, {path->toStdString()}));
        vlk::ShowMessage(nullptr, {vlk::zek_text::kSetNameTaken, text, {}});
        return false;
    }
    if (!WriteParameterFileFor(*path, parameters_))
        return false;
    state_.current_pc_path = *path;
    SetTitle(*path);
    SetSetName(*path);
    return true;
}

void CZEKDocPalmParameter::OnNewDocument()
{
    SetTitle(state_.current_palm_set_name.isEmpty() ? Text(kNewSetTitle) : state_.current_palm_set_name);
    SetSetName(state_.current_palm_set_name);
}

}  // namespace zek
