#pragma once
// The row model of the report-style list (ui/separator_list_ctrl.h), for
// callers that fill a list row by row, and the rule-marker texts that make a
// row a separator: column 0 exactly model/view_rows.h's single or double
// rule marker. GUI thread only.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

namespace vlk {

bool IsSeparatorText(const QString& text);
bool IsDoubleRuleText(const QString& text);

// A list filled row by row: columns with a heading and an alignment, items
// with a text per column and a text and background colour each (black on
// white when inserted). Separators are items whose column-0 text is a rule
// marker.
class CSeparatorListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class SeparatorKind { Single = 0, Double = 1 };

    explicit CSeparatorListModel(QObject* parent = nullptr);

    // Appends when index is past the end. Returns the column's index.
    int InsertColumn(int index, const QString& heading, Qt::Alignment alignment = Qt::AlignLeft);
    // Inserts an item with its column-0 text; returns its index (appended
    // when index is negative or past the end).
    int InsertItem(int index, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    // kind 0 the single rule, 1 the double rule; any other kind inserts
    // nothing and returns -1.
    int InsertSeparator(int index, int kind);
    // Removes every item; the columns stay.
    void DeleteAllItems();
    bool SetRowTextColour(int row, const QColor& colour);
    bool SetRowBackgroundColour(int row, const QColor& colour);
    QColor RowTextColour(int row) const;
    QColor RowBackgroundColour(int row) const;
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Column {
        QString heading;
        Qt::Alignment alignment;
    };
    struct Item {
        QStringList texts;  // one per column
        QColor text_colour;
        QColor background_colour;
    };
    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(items_.size()); }
    bool SetRowColour(int row, QColor Item::*field, const QColor& colour, int role);

    std::vector<Column> columns_;
    std::vector<Item> items_;
};

}  // namespace vlk
