#pragma once
// The print dialog (dialog 145, CPrintListDlg): the rows of a print job in
// a list with separators, the title above it, the second heading, the
// driver's version and the print date below it, and the buttons "Printer
// Setup...", "Print...", "Page Setup...", "Print Preview...", "Export to
// File..." and "Close". It can be resized; the list takes the room, the
// buttons keep to the right edge, "Close" to the bottom right corner, the
// lines below the list to the bottom. Its column widths (HKCU
// "Software\VLK\<settings name>\print.listpos", "COL_%03d") and placement
// (HKCU "Software\VLK\<application name>\PAGEWRIGHT", "WindowPlacement")
// are restored when it opens and saved when it closes. Every print,
// preview and export takes the list as it is then. GUI thread only.

#include <QDialog>

#include <list>
#include <memory>
#include <string>

#include "pagewright/pagewright_gui_interface.h"
#include "pagewright/print_table.h"
#include "platform/module_version.h"

class QLabel;

namespace vlk {

class CMyFrameWnd;
class CPrintJob;
class CSeparatorListCtrl;
class CSeparatorListModel;
struct CPrintConfig;

struct CPrintDialogSetup {
    std::string application_name;
    std::string settings_name;  // not empty
    dt_init_ExportData export_data;
    VlkModuleVersion driver_version{};
};

class CPrintListDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdCancel = 2;

    CPrintListDlg(const std::list<dt_print_data>& rows, CPrintDialogSetup setup, QWidget* parent = nullptr);
    ~CPrintListDlg() override;

    // Runs modally; the end code (kIdCancel after "Close").
    int Run();

    // The list's columns (current widths) and items.
    CPrintTable CurrentTable() const;
    // A print job over the list as it is now, with the dialog's captions.
    std::unique_ptr<CPrintJob> NewJob(const CPrintConfig& config) const;
    CSeparatorListCtrl* list() const { return list_; }
    // The open preview, if any.
    CMyFrameWnd* preview() const { return preview_.get(); }

    void done(int result) override;
    void reject() override;

private:
    void FillList(const std::list<dt_print_data>& rows);
    void RestoreState();
    void SaveState() const;
    void OnPrinterSetup();
    void OnPrint();
    void OnPageSetup();
    void OnPreview();
    void OnExport();
    void StartPreview(std::unique_ptr<CPrintJob> job);
    void EndPreview();
    void PrintFromPreview();

    CPrintDialogSetup setup_;
    CSeparatorListCtrl* list_;
    CSeparatorListModel* model_;
    std::string title_block_;
    std::string closing_block_;
    std::unique_ptr<CPrintJob> preview_job_;
    std::unique_ptr<CMyFrameWnd> preview_;
};

}  // namespace vlk
