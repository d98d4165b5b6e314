#pragma once
// What the main program prints: its tables as the print driver's rows
// (the column titles first, then the rows as the views show them), and the
// one place through which every print job reaches the driver, which tests
// replace to see the rows; and a table saved as comma-separated values.
// GUI thread only.

#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "model/parameter_block.h"
#include "model/trip_values.h"
#include "records/record.h"
#include "pagewright/pagewright_gui_interface.h"

class QWidget;

namespace zek {

using PrintRows = std::list<dt_print_data>;

// The parameter view's table: title the set's name, second heading the
// document's title, columns "Parameter", "Wert", "Anregewert".
PrintRows ParameterViewRowsToPrint(const std::string& set_name, const std::string& title,
                                   const vlk::dt_parameter& block);
// The trip values view's table: title and heading "Ausloesewerte",
// columns "Parameter", "Wert", the rule line as a data row.
PrintRows TripViewRowsToPrint(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type);

// One set of the marked sets printed together: a parameter block or a
// trip record, with the name its tree item shows.
struct CPrintedSet {
    std::string name;
    std::optional<vlk::dt_parameter> block;
    vlk::TripValueRecord record{};
    std::int32_t hardware_type = 0;
    std::int32_t range_type = 7;
};
// A title row, then per set its name, a blank row, the rows its view shows
// for its hardware type and a rule.
PrintRows MarkedSetsToPrint(const std::vector<CPrintedSet>& sets);

// The as-left report of a settings record: title "Bericht: Einstellungen
// wie hinterlassen", heading the PC file or the device label; per row of
// the set its name, the value as left, as found and "geändert" where they
// differ; then who, on which host, when, the bay, the device, whether the
// write was verified and the note.
PrintRows AsLeftReportRows(const records::Record& record);

// Asks where to save csv (a .csv file in the parameter directory) and
// writes it there whole; a failure is reported, parent the window of the
// chooser and the messages.
void SaveCsv(const std::string& csv, QWidget* parent);

using PrintHandler = std::function<void(const PrintRows& rows, const dt_init_ExportData& export_data)>;

// Hands the rows to the print driver's dialog (settings name "ZEK"), with
// "ZEK_DATEI.TXT" in the parameter directory proposed for the export;
// parent is the window of a message on the way.
void Print(const PrintRows& rows, QWidget* parent);
// The driver's page setup of "ZEK".
void PrintSetup();
// Puts handler in place of the print driver (empty: back to it); returns
// the one it replaces.
PrintHandler SetPrintHandler(PrintHandler handler);

}  // namespace zek
