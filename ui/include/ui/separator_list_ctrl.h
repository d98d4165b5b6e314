#pragma once
// The report-style list of the programs' tables: a QTableView over any item
// model whose rows are single-selection, with separator rows (column 0 is
// exactly model/view_rows.h's single or double rule marker) drawn as rule
// lines that neither mouse nor keyboard can select, text and background
// colours per row (Qt::ForegroundRole, Qt::BackgroundRole) chosen by the
// colour mode, three highlight modes, optional grey grid lines and a
// nested redraw lock. CSeparatorListModel (ui/separator_list_model.h) is
// a row model for callers that fill a list row by row. GUI thread only.

#include <QColor>
#include <QTableView>

#include "ui/separator_list_model.h"

namespace vlk {

// Highlight of the selected row: column 0 only, every column, or every
// column and the empty area right of the last one.
enum class HighlightMode { Label = 0, AllColumns = 1, FullRow = 2 };

// Where row colours come from: 0 the window background and text colour;
// 1 per-row text colour; 2 per-row background; 3 both per row.
enum class ColourMode { Window = 0, RowText = 1, RowBackground = 2, RowBoth = 3 };

class CSeparatorListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CSeparatorListCtrl(QWidget* parent = nullptr);

    bool IsSeparator(int row) const;

    // The first lock stops redrawing; the unlock that ends the last lock
    // redraws the whole list. An unlock without a lock does nothing.
    void LockRedraw();
    void UnlockRedraw();
    int RedrawLockDepth() const { return redraw_lock_; }

    // Values above 2 are ignored. Returns the mode before the call.
    int SetHighlightMode(int mode);
    HighlightMode highlight_mode() const { return highlight_mode_; }
    void SetGridLines(bool vertical, bool horizontal);
    void SetColourMode(ColourMode mode);
    ColourMode colour_mode() const { return colour_mode_; }
    // The selection shows also while the list has no focus.
    void SetShowSelectionAlways(bool always);

    // The colours a cell is drawn with when it is not highlighted.
    QColor CellText(const QModelIndex& index) const;
    QColor CellBackground(const QModelIndex& index) const;
    // The cell is drawn in the selection colours.
    bool IsHighlighted(const QModelIndex& index) const;

    // Selects and shows a row; false for a separator or a row out of range.
    bool SelectRow(int row);
    // -1 when nothing is selected.
    int SelectedRow() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // The nearest row from start that is no separator, searching in the
    // first direction, then in the other; -1 when every row is one.
    int NearestItem(int start, bool upwards_first) const;
    bool ShowsSelection() const;
    void MeasureRows();
    void PaintSeparators(QPainter& painter) const;
    void PaintRowExtent(QPainter& painter) const;
    void PaintGrid(QPainter& painter) const;
    void PaintFocus(QPainter& painter) const;
    // The selected row's rectangle over the highlight's extent, in viewport
    // coordinates; empty when no row is selected or it is out of sight.
    QRect HighlightRect(int row) const;

    int redraw_lock_ = 0;
    HighlightMode highlight_mode_ = HighlightMode::AllColumns;
    ColourMode colour_mode_ = ColourMode::Window;
    bool vertical_grid_ = false;
    bool horizontal_grid_ = false;
    bool show_selection_always_ = false;
};

}  // namespace vlk
