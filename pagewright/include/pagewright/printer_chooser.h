#pragma once
// The driver's printer: one QPrinter for the process (the application's
// printer, which "Printer Setup..." chooses and every print and preview
// uses), and the printer dialog, through which every choice of a printer
// passes so that a test can answer in place of a user. The program shows
// QPrintDialog. GUI thread only.

#include <functional>

class QPrinter;
class QWidget;

namespace vlk {

// Made at first use; deleted when the QApplication ends.
QPrinter& ApplicationPrinter();

enum class PrinterDialogMode {
    Print,  // the page range 1..max_page and printing to a file offered
    Setup,  // the printer only: no pages, no selection, no file
};

struct CPrinterChoice {
    PrinterDialogMode mode = PrinterDialogMode::Print;
    int max_page = 1;
};

// True when the user chose (the printer then holds the choice).
bool ChoosePrinter(QWidget* parent, QPrinter& printer, const CPrinterChoice& choice);

using PrinterChooser = std::function<bool(QPrinter& printer, const CPrinterChoice& choice)>;

// Puts chooser in place of the printer dialog (empty: back to it) and
// returns the one it replaces.
PrinterChooser SetPrinterChooser(PrinterChooser chooser);

}  // namespace vlk
