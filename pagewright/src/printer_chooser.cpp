#include "pagewright/printer_chooser.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace vlk {
namespace {

PrinterChooser& Chooser()
{
    static PrinterChooser chooser;
    return chooser;
}

QPrinter*& Printer()
{
    static QPrinter* printer = nullptr;
    return printer;
}

void DeletePrinter()
{
    delete Printer();
    Printer() = nullptr;
}

}  // namespace

QPrinter& ApplicationPrinter()
{
    if (!Printer()) {
        Printer() = new QPrinter(QPrinter::HighResolution);
        // The printer's engine belongs to the application's plugins, so
        // it goes with the application, not at the end of the process.
        qAddPostRoutine(DeletePrinter);
    }
    return *Printer();
}

bool ChoosePrinter(QWidget* parent, QPrinter& printer, const CPrinterChoice& choice)
{
    if (Chooser())
        return Chooser()(printer, choice);
    QPrintDialog dialog(&printer, parent);
    if (choice.mode == PrinterDialogMode::Print) {
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
        dialog.setMinMax(1, choice.max_page);
    } else {
        dialog.setOptions({});
    }
    return dialog.exec() == QDialog::Accepted;
}

PrinterChooser SetPrinterChooser(PrinterChooser chooser)
{
    std::swap(Chooser(), chooser);
    return chooser;
}

}  // namespace vlk
