#pragma once
// The print driver's interface, exported by libPagewright.so: a host hands
// it a list of table rows and two captions; the driver shows its print
// dialog on them (print, preview, page setup, printer choice, export to a
// text file) or its page setup alone. Page setups are kept per settings
// name in the user's settings. The rows stay the host's; the driver only
// reads them during the call. Texts are UTF-8. GUI thread only, inside
// the host's QApplication.

#include <array>
#include <cstdint>
#include <list>
#include <string>

#define PAGEWRIGHT_EXPORT __attribute__((visibility("default")))

// One row of a print job.
struct dt_print_data {
    std::int32_t first_word = 0;    // not read by the driver (hosts write 1)
    std::int32_t second_word = 0;   // not read by the driver
    std::int32_t column_count = 0;  // first row only: the number of columns, 0..10
    // 0 data row, 1 single-line separator, 2 double-line separator, 3 blank
    // row; any other value (4 by convention, the column-title row) adds no
    // row to the list.
    std::int32_t row_kind = 0;
    std::string title;           // first row only: the table's title
    std::string second_heading;  // first row only; may be empty
    // The column texts; in the first row the column headings.
    std::array<std::string, 10> column_texts;
};

// What "Export to File" proposes.
struct dt_init_ExportData {
    std::string export_directory;
    std::string export_file_name;
};

class PAGEWRIGHT_EXPORT CPagewright_GUIInterface {
public:
    CPagewright_GUIInterface();
    // The argument is not used; hosts may construct either way.
    explicit CPagewright_GUIInterface(short unused);
    ~CPagewright_GUIInterface();

    // Runs the print dialog on the rows and returns its end code (2, the
    // cancel code, when closed with "Close"). An empty settings name means
    // the application name; the application name is shown in the preview's
    // caption.
    int OnInitPrintDialog(const std::string& application_name, const std::list<dt_print_data>& rows,
                          dt_init_ExportData export_data, const std::string& settings_name);
    // Runs the page setup alone ("Save as Default" and "Close"); returns 0.
    int OnPrintConfig(const std::string& application_name, const std::string& settings_name);
};
