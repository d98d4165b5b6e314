/*
 * Holds the records loaded so far and lets a view pull in later pages on demand. The cycle runs
 * from fetchMore through the callback to AppendRecords; fetching_ blocks a second request in
 * between, and more_ ends the cycle after the last page. SetRecords replaces the list and sets
 * both flags anew. Operations and results become words through tables indexed by the enum value.
 */
#include "models/records_table_model.h"

#include "lang/zek_texts.h"

namespace zek {
namespace {

using namespace vlk::zek_text;

// The order is that of the cases in data: a new column needs a title here and a case there, while
// columnCount follows the array's size.
constexpr std::uint32_t kColumnTitles[] = {kRecordsTime, kRecordsUser,   kRecordsOperation,
                                           kRecordsResult, kRecordsBay, kRecordsFile};
// In the order of records::Operation and records::Result.
constexpr std::uint32_t kOperationTexts[] = {kRecordsOpRead, kRecordsOpWrite, kRecordsOpFetch, kRecordsOpStore,
                                             kRecordsOpTrip};
constexpr std::uint32_t kResultTexts[] = {kRecordsOk, kRecordsFailed, kRecordsReadBackDiffers};

QString Text(std::uint32_t id)
{
    return QString::fromStdString(vlk::ZekResources().String(id));
}

// Bytes as the user gave them: UTF-8 where they are, the rest replaced for showing.
QString Shown(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QString OperationText(records::Operation operation)
{
    // The enum value is the index, so a new operation needs its text at the same position in the
    // table.
    return Text(kOperationTexts[static_cast<std::size_t>(operation)]);
}

QString ResultText(records::Result result)
{
    return Text(kResultTexts[static_cast<std::size_t>(result)]);
}

CRecordsTableModel::CRecordsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CRecordsTableModel::SetRecords(std::vector<records::Record> list, bool more)
{
    beginResetModel();
    records_ = std::move(list);
    more_ = more;
    fetching_ = false;
    endResetModel();
}

void CRecordsTableModel::AppendRecords(std::vector<records::Record> list, bool more)
{
    // Cleared before the empty check, because an answer without records must also end the request;
    // otherwise canFetchMore would stay false.
    fetching_ = false;
    more_ = more;
    // An empty page must not reach beginInsertRows, as its last row would then lie before its
    // first.
    if (list.empty())
        return;
    const int first = rowCount();
    // Both ends are included: 50 records added to 100 announce rows 100 to 149.
    beginInsertRows({}, first, first + static_cast<int>(list.size()) - 1);
    records_.insert(records_.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    endInsertRows();
}

bool CRecordsTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && more_ && !fetching_ && fetch_;
}

void CRecordsTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Set before the call, since a callback that answers at once runs AppendRecords inside it. Set
    // afterwards, the flag would stay up and block the next page.
    fetching_ = true;
    fetch_();
}

int CRecordsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int CRecordsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(std::size(kColumnTitles));
}

QVariant CRecordsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const records::Record& r = RecordAt(index.row());
    switch (index.column()) {
    case 0:
        return QString::fromStdString(records::LocalTimeText(r));
    case 1:
        return Shown(r.user);
    case 2:
        return OperationText(r.operation);
    case 3:
        return ResultText(r.result);
    case 4:
        // The 200 counts bytes, so the cut can split a multi-byte character; Shown then puts a
        // replacement character at the broken end.
        return Shown(r.bay.substr(0, 200));  // a list cell shows the start of a long name
    default:
        return Shown(r.file);
    }
}

QVariant CRecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(std::size(kColumnTitles)))
        return {};
    return Text(kColumnTitles[section]);
}

}  // namespace zek
