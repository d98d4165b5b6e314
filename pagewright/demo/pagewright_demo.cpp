// Opens the print driver's dialog on sample rows, a parameter set and a trip
// record as the main program hands them over, so that the dialogs can be
// looked at (and pictured) without a relay. Not installed.
//
//   pagewright-demo                 the print dialog
//   pagewright-demo --setup         the page setup alone
//   pagewright-demo --preview       the print preview of the rows
//   pagewright-demo --pdf FILE      the rows printed into a PDF file, no dialog

#include <QApplication>
#include <QPrinter>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <list>

#include "lang/pagewright_texts.h"
#include "model/para_calc.h"
#include "model/parameter_block.h"
#include "model/view_rows.h"
#include "pagewright/print_driver.h"
#include "pagewright/print_job.h"
#include "pagewright/print_list_dlg.h"
#include "platform/dbus_activation.h"
#include "ui/control_id.h"

namespace {

constexpr VlkModuleVersion kDemoVersion{
    VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "pagewright-demo", "Copyright (C) 2026 VLK", 0x0409};

// Fills the columns from the left; columns without a text keep their default. The list must not be
// longer than column_texts, since the index is not checked.
dt_print_data Row(std::int32_t kind, std::initializer_list<std::string> texts)
{
    dt_print_data row;
    row.first_word = 1;
    row.column_count = 3;
    row.row_kind = kind;
    std::size_t i = 0;
    for (const std::string& text : texts)
        row.column_texts[i++] = text;
    return row;
}

// Builds one list with both tables: a heading row, the file name, the parameter rows, then the
// trip values. The title and second heading are carried by the first row, so the heading row has
// to be pushed before they are set through front().
std::list<dt_print_data> SampleRows()
{
    const vlk::CParaCalc calc;
    vlk::dt_parameter block;
    vlk::SetDefaultParameters(block, vlk::hardware::kZek11Earth);
    const vlk::TripValueRecord trip = {0x20, 0x03, 0x18, 0x03, 0x30, 0x03, 0x40, 0x00, 0x05, 0x00};

    std::list<dt_print_data> rows;
    rows.push_back(Row(4, {"Parameter", "Wert", "Anregewert"}));
    rows.front().title = "Abgang 3, Feld K12";
    rows.front().second_heading = "Markierte Parameter";
    rows.push_back(Row(0, {"/home/relais/abgang3.zek", "", ""}));
    rows.push_back(Row(3, {}));
    // The rows to show depend on the hardware type, so the cells are asked for by the row numbers
    // returned here and not by a running count.
    for (int row : vlk::ParameterViewRows(block.hardware_type))
        rows.push_back(Row(0, {vlk::ParameterViewCell(calc, block, row, 0), vlk::ParameterViewCell(calc, block, row, 1),
                               vlk::ParameterViewCell(calc, block, row, 2)}));
    rows.push_back(Row(1, {}));
    rows.push_back(Row(0, {"Ausloesewerte", "", ""}));
    rows.push_back(Row(3, {}));
    // Trip values fill two columns; the third is left empty.
    for (int row : vlk::TripViewRows(block.hardware_type))
        rows.push_back(
            Row(0, {vlk::TripViewCell(calc, trip, row, 0, 7), vlk::TripViewCell(calc, trip, row, 1, 7), ""}));
    rows.push_back(Row(2, {}));
    return rows;
}

constexpr std::uint32_t kPreviewButton = 1007;  // "Print Preview..." of the print dialog

// The module's folder is that of the running program.
vlk::CDriverModule DemoModule()
{
    return {vlk::CurrentProgramPath().parent_path(), kDemoVersion};
}

// The dialog is never shown; it only supplies the print job for the sample rows. Returns 1 if the
// rows cannot be laid out, otherwise 0.
int PrintToPdf(const char* file)
{
    const vlk::CPrintListDlg dialog(SampleRows(), {"ZEK", "ZEK", {}, kDemoVersion});
    const auto job = dialog.NewJob(vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Format and file name are set before this, as the page area is taken from the printer. The
    // layout has to succeed before any page is painted.
    if (job->Layout(printer, vlk::CPrintJob::PageArea(printer)) != vlk::LayoutStatus::Ok) {
        std::fprintf(stderr, "no room on the page\n");
        return 1;
    }
    job->PaintAllPages(printer);
    std::printf("wrote %s\n", file);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // QApplication takes its own options, such as -platform, out of argc and argv, so the exact
    // counts tested below see only the demo's arguments.
    QApplication app(argc, argv);
    app.setApplicationDisplayName("ZEK");
    const vlk::CDriverModule module = DemoModule();
    // The language is chosen before any dialog is built.
    vlk::UseDriverLanguage(module, "ZEK");
    if (argc == 3 && std::strcmp(argv[1], "--pdf") == 0)
        return PrintToPdf(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--setup") == 0)
        return vlk::RunPageSetup("ZEK", "", module);
    if (argc == 2 && std::strcmp(argv[1], "--preview") == 0) {
        // The dialog lives on the stack of main and so stays valid until exec returns. The preview
        // is opened by clicking the dialog's own button, the same way a user reaches it.
        vlk::CPrintListDlg dialog(SampleRows(), {"ZEK", "ZEK", {}, kDemoVersion});
        dialog.show();
        vlk::FindControl<QPushButton>(&dialog, kPreviewButton)->click();
        return app.exec();
    }
    // Reached by unknown options and by a known one with the wrong number of arguments, such as
    // --pdf without a file.
    if (argc != 1) {
        std::fprintf(stderr, "usage: pagewright-demo [--setup | --preview | --pdf FILE]\n");
        return 2;
    }
    // Only a result of 2 from the dialog becomes exit status 0; every other result gives 1.
    return vlk::RunPrintDialog("ZEK", SampleRows(), {"/tmp", "ZEK_DATEI.TXT"}, "", module) == 2 ? 0 : 1;
}
