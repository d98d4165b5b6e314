/*
 * Turns parameter sets, trip values and stored records into rows for printing, and writes CSV text
 * to a chosen file. Each list of rows opens with a title row that sets the column count and
 * headings, followed by data, blank and rule rows. Print hands the finished list to an installed
 * handler or else to the print driver, so building the rows does not depend on where they go.
 */
#include "views/print_export.h"

#include "documents/parameter_files.h"
#include "documents/zek_doc.h"
#include "lang/zek_texts.h"
#include "model/set_tables.h"
#include "model/view_rows.h"
#include "models/parameter_table_model.h"
#include "platform/atomic_file.h"
#include "records/record_sets.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace zek {
namespace {

constexpr const char* kSettingsName = "ZEK";
constexpr const char* kExportFile = "ZEK_DATEI.TXT";

// The numbers go unchanged into row_kind, so renumbering them would change the meaning of the rows
// handed on.
enum RowKind : std::int32_t { kData = 0, kSingleRule = 1, kBlank = 3, kTitles = 4 };

std::string Text(std::uint32_t id)
{
    return vlk::ZekResources().String(id);
}

// Fills the columns from the left and leaves the others as dt_print_data sets them. The index is
// not checked, so the texts must fit into column_texts; callers here pass at most four.
dt_print_data Row(std::int32_t kind, std::initializer_list<std::string> texts = {})
{
    dt_print_data row;
    row.first_word = 1;
    row.row_kind = kind;
    std::size_t i = 0;
    for (const std::string& text : texts)
        row.column_texts[i++] = text;
    return row;
}

dt_print_data TitleRow(int columns, const std::string& title, const std::string& heading)
{
    dt_print_data row = Row(kTitles);
    row.column_count = columns;
    row.title = title;
    row.second_heading = heading;
    // The headings are those of the parameter view, taken from the left, so a two-column table
    // gets the first two.
    for (int i = 0; i < columns; ++i)
        row.column_texts[static_cast<std::size_t>(i)] = Text(kParameterColumnTitles[i]);
    return row;
}

void AddParameterRows(PrintRows& rows, const vlk::dt_parameter& block)
{
    const vlk::CParaCalc calc;
    for (int row : vlk::ParameterViewRows(block.hardware_type))
        rows.push_back(Row(kData, {vlk::ParameterViewCell(calc, block, row, vlk::column::kName),
                                   vlk::ParameterViewCell(calc, block, row, vlk::column::kValue),
                                   vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup)}));
}

void AddTripRows(PrintRows& rows, const vlk::TripValueRecord& record, std::int32_t hardware_type,
                 std::int32_t range_type)
{
    const vlk::CParaCalc calc;
    for (int row : vlk::TripViewRows(hardware_type))
        rows.push_back(Row(kData, {vlk::TripViewCell(calc, record, row, vlk::column::kName, range_type),
                                   vlk::TripViewCell(calc, record, row, vlk::column::kValue, range_type)}));
}

// The one handler shared by Print and SetPrintHandler. It is created empty at the first call and
// returned by reference, so that it can be exchanged in place.
PrintHandler& Handler()
{
    static PrintHandler handler;
    return handler;
}

}  // namespace

PrintRows ParameterViewRowsToPrint(const std::string& set_name, const std::string& title,
                                   const vlk::dt_parameter& block)
{
    // The set's name becomes the title, and the title argument the second heading.
    PrintRows rows{TitleRow(3, set_name, title)};
    AddParameterRows(rows, block);
    return rows;
}

PrintRows TripViewRowsToPrint(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type)
{
    PrintRows rows{TitleRow(2, Text(kTripValuesTitle), Text(kTripValuesTitle))};
    AddTripRows(rows, record, hardware_type, range_type);
    return rows;
}

PrintRows MarkedSetsToPrint(const std::vector<CPrintedSet>& sets)
{
    // One title row serves the whole list, so it carries no set name; each name follows as a data
    // row of its own. With no sets, this row is the entire result.
    PrintRows rows{TitleRow(3, {}, {})};
    for (const CPrintedSet& set : sets) {
        rows.push_back(Row(kData, {set.name, {}, {}}));
        rows.push_back(Row(kBlank));
        // A set without a parameter block is printed as trip values, using the hardware and range
        // type stored beside its record.
        if (set.block)
            AddParameterRows(rows, *set.block);
        else
            AddTripRows(rows, set.record, set.hardware_type, set.range_type);
        rows.push_back(Row(kSingleRule));
    }
    return rows;
}

PrintRows AsLeftReportRows(const records::Record& record)
{
    using namespace vlk::zek_text;
    // A record without a file name is headed by its device label.
    const std::string& heading = record.file.empty() ? record.device_label : record.file;
    // TitleRow fills in three parameter headings; the next lines widen the table to four columns
    // and replace them.
    dt_print_data title = TitleRow(3, Text(kRecordsReportTitle), heading);
    title.column_count = 4;  // name, as left, as found, the changed mark
    title.column_texts = {Text(kParameterColumnTitles[0]), Text(kRecordsAsLeft), Text(kRecordsAsFound), ""};
    PrintRows rows{title};
    const vlk::CParaCalc calc;
    // The order of the arguments decides the columns: the set as left comes first and so falls
    // under the second heading, the set as found under the third.
    for (const vlk::ComparedRow& row : vlk::CompareSets(calc, records::LeftSet(record), records::FoundSet(record), {}))
        rows.push_back(Row(kData, {row.name, row.first, row.second, row.differs ? Text(kRecordsReportChanged) : ""}));
    rows.push_back(Row(kBlank));
    // Only a write that ended in Ok counts as verified; any other operation is reported as not
    // verified even when its result is Ok.
    const bool verified = record.operation == records::Operation::Write && record.result == records::Result::Ok;
    const std::string device =
        vlk::ZekResources().FormatString(kRecordsDevice, {record.device_label, std::to_string(record.device_version),
                                                          std::to_string(record.hardware_type), record.library,
                                                          record.port});
    // Each pair becomes a row of label and text. An empty bay or note still gets its row, while an
    // empty message adds no brackets to the result.
    const std::pair<std::uint32_t, std::string> facts[] = {
        {kRecordsUser, vlk::ZekResources().FormatString(kRecordsWho, {record.user, record.host,
                                                                      records::LocalTimeText(record)})},
        {kRecordsBay, record.bay},
        {kRecordsDeviceWord, device},
        {kRecordsResult, Text(verified ? kRecordsVerified : kRecordsNotVerified) +
                             (record.message.empty() ? "" : " (" + record.message + ")")},
        {kRecordsNote, record.note},
    };
    for (const auto& [label, text] : facts)
        rows.push_back(Row(kData, {Text(label), text}));
    return rows;
}

void Print(const PrintRows& rows, QWidget* parent)
{
    const dt_init_ExportData export_data{ParameterDirectory(parent).toStdString(), kExportFile};
    // An installed handler replaces the driver altogether: it gets the same rows and export data,
    // and no driver object is made.
    if (Handler()) {
        Handler()(rows, export_data);
        return;
    }
    CPagewright_GUIInterface driver;
    driver.OnInitPrintDialog(kSettingsName, rows, export_data, "");
}

void SaveCsv(const std::string& csv, QWidget* parent)
{
    vlk::CFileChoice choice;
    choice.mode = vlk::FileChoiceMode::Save;
    choice.folder = ParameterDirectory(parent);
    choice.filters = {"CSV (*.csv)"};
    choice.default_suffix = "csv";
    const QStringList chosen = vlk::ChooseFiles(parent, choice);
    // Cancelling the dialog leaves the disk untouched.
    if (chosen.isEmpty())
        return;
    // The span only views the text's bytes, so csv must outlive the write, which it does as the
    // caller's argument.
    const std::span bytes(reinterpret_cast<const unsigned char*>(csv.data()), csv.size());
    // A returned value means failure; it carries the reason shown in the message.
    if (const auto failure = vlk::ReplaceFileAtomically(chosen.front().toStdString(), bytes)) {
        const QString text = QString::fromStdString(vlk::ZekResources().FormatString(
            vlk::zek_text::kFileNotSaved, {chosen.front().toStdString(), failure->error.message()}));
        vlk::ShowMessage(parent, {vlk::zek_text::kFileNotSaved, text, {}});
    }
}

void PrintSetup()
{
    CPagewright_GUIInterface driver;
    driver.OnPrintConfig(kSettingsName, "");
}

PrintHandler SetPrintHandler(PrintHandler handler)
{
    // After the swap the parameter holds the former handler, which the caller can keep and install
    // again later. Passing an empty handler makes Print use the driver.
    std::swap(Handler(), handler);
    return handler;
}

}  // namespace zek
