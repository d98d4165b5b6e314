#include "app/set_commands.h"

#include <QStandardItem>

#include "app/doc_manager.h"
#include "app/texts.h"
#include "app/workspace_bar.h"
#include "docs/parameter_files.h"
#include "docs/zek_doc.h"
#include "ui/message_box.h"
#include "views/hardware_type_dialog.h"

namespace zek {
namespace {

constexpr std::uint32_t kNewSetName = 1479;
constexpr std::uint32_t kAlreadyListed = 57364;
constexpr std::uint32_t kAskSave = 57361;
constexpr std::uint32_t kAskClosePcSets = 57370;

vlk::MessageAnswer Ask(std::uint32_t id, const QString& text, vlk::MessageButtons buttons)
{
    return vlk::ShowMessage(nullptr, {id, text, {}, buttons, vlk::MessageIcon::Question});
}

}  // namespace

CSetCommands::CSetCommands(CProgramState& state, CDocManager& documents, CWorkspaceBar& workspace)
    : QObject(&workspace), state_(state), documents_(documents), workspace_(workspace)
{
    connect(&workspace_, &CWorkspaceBar::ItemActivated, this, &CSetCommands::Open);
}

void CSetCommands::NewSet()
{
    state_.current_pc_path.clear();
    ++state_.new_set_counter;
    workspace_.AddPcSet(QString("%1 %2").arg(Text(kNewSetName)).arg(state_.new_set_counter));
}

void CSetCommands::AddPcFile()
{
    const QString path = ChooseParameterFileToOpen();
    if (!path.isEmpty())
        AddPcFile(path);
}

bool CSetCommands::AddPcFile(const QString& path)
{
    if (workspace_.FindPcFile(path)) {
        vlk::ShowMessage(nullptr, {kAlreadyListed, Text(kAlreadyListed), {}, vlk::MessageButtons::Ok,
                                   vlk::MessageIcon::Information});
        return false;
    }
    vlk::dt_parameter scratch;
    if (!ReadParameterFileFor(path, scratch))
        return false;
    state_.current_pc_path = path;
    workspace_.AddPcSet(path);
    recent_.Add(path);
    emit RecentFilesChanged();
    return true;
}

void CSetCommands::RemovePcBranch()
{
    if (state_.open_sets.AnyOfKind(DocKind::PcSet)) {
        if (Ask(kAskClosePcSets, Text(kAskClosePcSets), vlk::MessageButtons::YesNo) != vlk::MessageAnswer::Yes)
            return;
        CloseOpenSetsOfKind(DocKind::PcSet);
        if (state_.open_sets.AnyOfKind(DocKind::PcSet))
            return;
    }
    workspace_.RemoveBranch(ItemData::PcRoot, ItemData::PcSet);
}

void CSetCommands::CloseOpenSetsOfKind(DocKind kind)
{
    for (CZEKDoc* document : state_.open_sets.OfKind(kind)) {
        if (state_.open_sets.IsChanged(kind, document->set_name())) {
            const QString text = QString::fromStdString(
                vlk::ZekResources().FormatString(kAskSave, {document->set_name().toStdString()}));
            const vlk::MessageAnswer answer = Ask(kAskSave, text, vlk::MessageButtons::YesNoCancel);
            if (answer == vlk::MessageAnswer::Cancel || (answer == vlk::MessageAnswer::Yes && !document->Save()))
                continue;
            document->MarkChanged(false);
        }
        documents_.Close(*document);
    }
}

bool CSetCommands::Activate(DocKind kind, const QString& name)
{
    const CZEKDoc* document = state_.open_sets.Find(kind, name);
    if (!document)
        return false;
    documents_.Activate(*document);
    return true;
}

CZEKDoc* CSetCommands::OpenSet(DocKind kind, const QString& name)
{
    auto* document = qobject_cast<CZEKDoc*>(documents_.OpenNew(kind));
    if (!document)
        return nullptr;
    state_.SetOpen(kind, true);
    state_.open_sets.Add(name, kind, document);
    connect(document, &CZEKDoc::SetRenamed, &workspace_,
            [this](DocKind, const QString& old_name, const QString& new_name) {
                workspace_.RenamePcSet(old_name, new_name);
            });
    connect(document, &CZEKDoc::Saved, this, [this, document] {
        if (document->template_kind() == DocKind::PcSet) {
            recent_.Add(document->set_name());
            emit RecentFilesChanged();
        }
    });
    return document;
}

void CSetCommands::OpenPcSet(const QString& name)
{
    if (Activate(DocKind::PcSet, name))
        return;
    if (CZEKDocPCParameter::IsNewSetName(name)) {
        const std::int32_t hardware_type = AskHardwareType(nullptr);
        if (hardware_type == 0)
            return;
        state_.current_hardware_type = hardware_type;
    }
    state_.current_pc_path = name;
    OpenSet(DocKind::PcSet, name);
}

void CSetCommands::Open(QStandardItem* item)
{
    switch (DataOf(*item)) {
    case ItemData::RelayParameters:
    case ItemData::RelayTripValues: {
        const DocKind kind =
            DataOf(*item) == ItemData::RelayParameters ? DocKind::RelayParameters : DocKind::TripValues;
        if (!state_.IsOpen(kind) || !Activate(kind, item->text()))
            OpenSet(kind, item->text());
        break;
    }
    case ItemData::PcSet:
        OpenPcSet(item->text());
        break;
    case ItemData::PalmSet:
        emit PalmSetActivated(item);
        break;
    default:
        break;
    }
}

}  // namespace zek
