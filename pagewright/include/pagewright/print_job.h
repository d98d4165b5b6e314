#pragma once
// One print, preview or page-setup run of the print driver: the table of
// the print dialog's list as it was when the run began, the page setup it
// runs with and the caption blocks. It lays the table out on a device
// (fonts measured there, margins in the device's units) and paints pages
// with one routine for paper, PDF files, the preview and images alike:
// the page number and the page header on top, the shaded column-title row,
// ruled item rows (a separator a shaded band, rows past the last item
// empty), the page footer at the bottom. Cell texts are clipped to their
// cells. GUI thread only.

#include <QFont>
#include <QString>

#include <string>
#include <vector>

#include "pagewright/page_layout.h"
#include "pagewright/print_config.h"
#include "pagewright/print_table.h"

class QPaintDevice;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

namespace vlk {

class CPrintJob {
public:
    struct CCaptions {
        std::string title_block;    // under the page header text
        std::string closing_block;  // under the page footer text
    };

    // title: the host's application name, shown in the preview's caption.
    CPrintJob(CPrintTable table, CPrintConfig config, CCaptions captions, QString title);

    const CPrintTable& table() const { return table_; }
    const CPrintConfig& config() const { return config_; }
    void SetConfig(const CPrintConfig& config) { config_ = config; }
    const QString& title() const { return title_; }

    // Lays the table out on device, whose drawable area is page (device
    // units); fonts are made anew for the device.
    LayoutStatus Layout(QPaintDevice& device, const QRect& page);
    const CPageLayout& layout() const { return layout_; }

    // Page 1..page count of the last layout, onto a painter of its device.
    void PaintPage(QPainter& painter, int page) const;

    // The printer dialog, then the chosen pages in the chosen order onto
    // the printer (a file chooser first when printing to a PDF file without
    // a name). False when nothing was printed: an empty table, Cancel, no
    // room on the page (with a message) or a failed start (with a message)
    // or page.
    bool RunPrint(QWidget* parent, QPrinter& printer);

    // Every page onto printer (the preview's), laid out there first.
    void PaintAllPages(QPrinter& printer);

    // Lays the table out on the printer; false when there is nothing to
    // print, or no room for it (with a message).
    bool LayoutForPrinter(QWidget* parent, QPrinter& printer);

    // The printable area of a printer in its device units.
    static QRect PageArea(const QPrinter& printer);

private:
    void PaintHeader(QPainter& painter, int page) const;
    void PaintTitleRow(QPainter& painter) const;
    void PaintRows(QPainter& painter, int page) const;
    void PaintCellText(QPainter& painter, const QRect& cell, const std::string& text, CellAlignment alignment) const;

    CPrintTable table_;
    CPrintConfig config_;
    CCaptions captions_;
    QString header_block_;  // page header text and title block, as laid out
    QString footer_block_;  // page footer text and closing block, as laid out
    QString title_;
    QFont table_font_;
    QFont header_font_;
    QFont footer_font_;
    int cell_padding_ = 0;
    CPageLayout layout_;
};

}  // namespace vlk
