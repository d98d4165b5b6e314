#include "app/set_commands.h"

#include <QStandardItem>

#include "app/doc_manager.h"
#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "device/palm_client.h"
#include "documents/document_host.h"
#include "documents/parameter_files.h"
#include "documents/texts.h"
#include "documents/zek_doc_pc_parameter.h"
#include "model/parameter_file.h"
#include "ui/message_box.h"
#include "views/compare_window.h"
#include "views/coordination_window.h"
#include "views/hardware_type_dialog.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QStandardItemModel>

namespace zek {
namespace {

constexpr std::uint32_t kAlreadyListed = 57364;
constexpr std::uint32_t kAskSave = 57361;
constexpr std::uint32_t kAskClosePcSets = 57370;

}  // namespace

std::span<const CCommandRow<CSetCommands>> CSetCommands::Rows()
{
    using Sets = CSetCommands;
    static const CCommandRow<Sets> rows[] = {
        {cmd::kNewSet, &Sets::NewSet},
        {cmd::kAddPcFile, &Sets::AddPcFile},
        {cmd::kPcClose, &Sets::ClosePcSets, &Sets::PcSetOpen},
        {cmd::kRemovePcBranch, &Sets::RemovePcBranch, &Sets::HasPcBranch},
        {cmd::kCoordination, &Sets::CoordinateMarked},
        {cmd::kRecentFile1, &Sets::OpenRecentFile<0>, &Sets::HasRecentFile<0>},
        {cmd::kRecentFile2, &Sets::OpenRecentFile<1>, &Sets::HasRecentFile<1>},
        {cmd::kRecentFile3, &Sets::OpenRecentFile<2>, &Sets::HasRecentFile<2>},
        {cmd::kRecentFile4, &Sets::OpenRecentFile<3>, &Sets::HasRecentFile<3>},
    };
    return rows;
}

CSetCommands::CSetCommands(CProgramState& state, CDocManager& documents, CWorkspaceBar& workspace)
    : QObject(&workspace), state_(state), documents_(documents), workspace_(workspace)
{
    AnswerFrom(*this, Rows());
    connect(&workspace_, &CWorkspaceBar::ItemActivated, this, &CSetCommands::Open);
}

// The commands' questions and messages go to the program's host, whose
// main frame is their window.
vlk::MessageAnswer CSetCommands::Ask(std::uint32_t id, const QString& text, vlk::MessageButtons buttons)
{
    return state_.host->ShowMessage({id, text, {}, buttons, vlk::MessageIcon::Question});
}

bool CSetCommands::PcSetOpen() const
{
    return state_.open_sets.AnyOfKind(DocKind::PcSet);
}

bool CSetCommands::HasPcBranch() const
{
    return workspace_.FindItemByData(ItemData::PcRoot) != nullptr;
}

template <int Index>
bool CSetCommands::HasRecentFile() const
{
    return Index < recent_.files().size();
}

template <int Index>
void CSetCommands::OpenRecentFile()
{
    AddRecentFile(recent_.files().value(Index));
}

void CSetCommands::CoordinateMarked()
{
    Coordinate(workspace_.MarkedSets());
}

void CSetCommands::NewSet()
{
    state_.current_pc_path.clear();
    ++state_.new_set_counter;
    workspace_.AddPcSet(QString("%1 %2").arg(Text(kNewSetTitle)).arg(state_.new_set_counter));
}

void CSetCommands::AddPcFile()
{
    const QString path = ChooseParameterFileToOpen(*state_.host);
    if (!path.isEmpty())
        AddPcFile(path);
}

bool CSetCommands::AddPcFile(const QString& path)
{
    if (workspace_.FindPcFile(path)) {
        state_.host->ShowMessage(
            {kAlreadyListed, Text(kAlreadyListed), {}, vlk::MessageButtons::Ok, vlk::MessageIcon::Information});
        return false;
    }
    vlk::dt_parameter scratch;
    if (!ReadParameterFileFor(*state_.host, path, scratch))
        return false;
    state_.current_pc_path = path;
    workspace_.AddPcSet(path);
    recent_.Add(path);
    emit RecentFilesChanged();
    return true;
}

void CSetCommands::OpenFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Looks before adding, because AddPcFile answers a listed path with a message and false,
    // whereas here such a set should simply open.
    if (!workspace_.FindPcFile(absolute) && !AddPcFile(absolute))
        return;
    if (QStandardItem* item = workspace_.FindPcFile(absolute))
        Open(item);
}

void CSetCommands::AddRecentFile(const QString& path)
{
    if (QFileInfo::exists(path)) {
        AddPcFile(path);
        return;
    }
    recent_.Remove(path);
    emit RecentFilesChanged();
    const std::uint32_t id = vlk::zek_text::kRecentFileGone;
    state_.host->ShowMessage({id, FormattedText(id, path), {}});
}

void CSetCommands::RemovePcBranch()
{
    if (state_.open_sets.AnyOfKind(DocKind::PcSet)) {
        if (Ask(kAskClosePcSets, Text(kAskClosePcSets), vlk::MessageButtons::YesNo) != vlk::MessageAnswer::Yes)
            return;
        CloseOpenSetsOfKind(DocKind::PcSet);
        // Asked again because a cancelled question or a failed save leaves a set open, and its
        // item must then stay in the tree.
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
            // Skips this document alone; the loop still goes on to the remaining ones.
            if (answer == vlk::MessageAnswer::Cancel || (answer == vlk::MessageAnswer::Yes && !document->Save()))
                continue;
            // Reached after No or after a successful save, so the set is no longer marked as
            // changed when it closes.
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

// Creates the document and registers it under its name, which is what lets Activate and BlockOf
// find it later. Returns null, with nothing registered, if no CZEKDoc was created.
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
        const std::int32_t hardware_type = AskHardwareType(documents_.area()->window());
        if (hardware_type == 0)
            return;
        state_.current_hardware_type = hardware_type;
    }
    state_.current_pc_path = name;
    OpenSet(DocKind::PcSet, name);
}

namespace {

std::optional<DocKind> KindOfSet(ItemData data)
{
    switch (data) {
    case ItemData::RelayParameters:
        return DocKind::RelayParameters;
    case ItemData::PcSet:
        return DocKind::PcSet;
    case ItemData::PalmSet:
        return DocKind::PalmSet;
    // Trip values end up here too, so BlockOf yields nothing for them and they are not offered for
    // comparison.
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<vlk::dt_parameter> CSetCommands::BlockOf(const QStandardItem& item) const
{
    const std::optional<DocKind> kind = KindOfSet(DataOf(item));
    return kind ? BlockOf(*kind, item.text()) : std::nullopt;
}

std::optional<vlk::dt_parameter> CSetCommands::BlockOf(DocKind kind, const QString& name) const
{
    if (const CZEKDoc* open = state_.open_sets.Find(kind, name))
        return open->HasParameters() ? std::optional(open->parameters()) : std::nullopt;
    vlk::dt_parameter block;
    if (kind == DocKind::PcSet && !CZEKDocPCParameter::IsNewSetName(name) &&
        vlk::ReadParameterFile(name.toStdString(), block) == vlk::ParameterFileRead::Ok)
        return block;
    if (kind == DocKind::PalmSet && state_.palm && state_.palm->ReadSet(state_.palm_names.Stored(name), block))
        return block;
    return std::nullopt;
}

std::vector<QStandardItem*> CSetCommands::SetItems() const
{
    std::vector<QStandardItem*> items;
    const QStandardItemModel& model = workspace_.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        QStandardItem* root = model.item(row);
        for (int child = 0; child < root->rowCount(); ++child)
            items.push_back(root->child(child));
    }
    return items;
}

std::vector<QStandardItem*> CSetCommands::CompareCandidates(const QStandardItem& item) const
{
    std::vector<QStandardItem*> candidates;
    if (!BlockOf(item))
        return candidates;
    for (QStandardItem* other : SetItems())
        if (other != &item && BlockOf(*other))
            candidates.push_back(other);
    return candidates;
}

// The relay's set is named by its relay ("ZEK Parameter"), as its item's
// text alone names the table's first column too; a PC or handheld set by
// its item.
QString CSetCommands::CompareName(const QStandardItem& item)
{
    if (DataOf(item) == ItemData::RelayParameters && item.parent())
        return item.parent()->text() + ' ' + item.text();
    return item.text();
}

void CSetCommands::Compare(const QStandardItem& first, const QStandardItem& second)
{
    const auto a = BlockOf(first);
    const auto b = BlockOf(second);
    if (!a || !b)
        return;
    auto* window = new CCompareWindow(*a, CompareName(first), *b, CompareName(second));
    window->setWindowIcon(documents_.area()->window()->windowIcon());
    documents_.area()->addSubWindow(window);
    window->show();
}

void CSetCommands::Coordinate(const std::vector<QStandardItem*>& items)
{
    std::vector<CCoordinatedSet> sets;
    for (const QStandardItem* item : items)
        if (const auto kind = KindOfSet(DataOf(*item)); kind && BlockOf(*item))
            sets.push_back({*kind, item->text()});
    if (sets.size() < 2) {
        const std::uint32_t id = vlk::zek_text::kCoordNeedsTwo;
        state_.host->ShowMessage({id, Text(id), {}});
        return;
    }
    CCoordinationSource source;
    source.block_of = [this](const CCoordinatedSet& set) { return BlockOf(set.kind, set.name); };
    source.candidates = [this] {
        std::vector<CCoordinatedSet> all;
        for (const QStandardItem* item : SetItems())
            if (const auto kind = KindOfSet(DataOf(*item)))
                all.push_back({*kind, item->text()});
        return all;
    };
    auto* window = new CCoordinationWindow(sets, std::move(source), state_.events);
    window->setWindowIcon(documents_.area()->window()->windowIcon());
    documents_.area()->addSubWindow(window);
    window->resize(window->size().boundedTo(documents_.area()->viewport()->size()));
    window->move(0, 0);
    window->show();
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
        else if (kind == DocKind::RelayParameters)
            for (CZEKDoc* document : state_.open_sets.OfKind(kind))
                document->GetParameters();  // a set whose read failed is read again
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
