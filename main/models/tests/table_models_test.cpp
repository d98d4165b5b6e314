// The main program's item models, each under Qt's model tester (which
// checks every index, row count, parent and signal it emits) and against
// what its view must show, on a small fixture each.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QSignalSpy>

#include "model/parameter_block.h"
#include "models/compare_table_model.h"
#include "models/parameter_table_model.h"
#include "models/trip_table_model.h"
#include "testsupport/qt_test.h"
#include "ui/separator_list_model.h"

namespace {

using Tester = QAbstractItemModelTester;

vlk::dt_parameter Block(std::int32_t hardware_type)
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, hardware_type);
    p.range_type = 2;
    return p;
}

QString Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

class TableModels : public ::testing::Test {
protected:
    TableModels() { testsupport::QtApp(); }
};

// Shown, refreshed row by row, locked and unlocked, and emptied: the tester
// follows each reset and change; the rows carry their numbers.
TEST_F(TableModels, ParameterTableFollowsItsBlock)
{
    zek::CParameterTableModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    vlk::dt_parameter block = Block(vlk::hardware::kZek11Earth);
    model.Show(&block, true);
    ASSERT_EQ(model.rowCount(), 8);
    ASSERT_EQ(model.columnCount(), 3);
    const int i2 = [&] {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.ParameterRowAt(r) == vlk::param_row::kFactorI2)
                return r;
        return -1;
    }();
    ASSERT_GE(i2, 0);
    EXPECT_EQ(model.data(model.index(i2, 0), zek::CParameterTableModel::kRowNumberRole).toInt(),
              vlk::param_row::kFactorI2);
    EXPECT_TRUE(model.data(model.index(i2, 1), Qt::BackgroundRole).isValid()) << "locked rows are grey";
    EXPECT_EQ(model.ParameterRowAt(-1), -1);
    EXPECT_EQ(model.ParameterRowAt(model.rowCount()), -1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QString before = Cell(model, i2, 1);
    block.block[vlk::param_byte::kFactorI2] = static_cast<std::uint8_t>(block.block[vlk::param_byte::kFactorI2] + 5);
    model.RefreshRow(vlk::param_row::kFactorI2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front()[0].toModelIndex().row(), i2);
    EXPECT_EQ(changed.front()[1].toModelIndex().column(), 2);
    EXPECT_NE(Cell(model, i2, 1), before);
    model.RefreshRow(vlk::param_row::kBaseCurrent);  // not a row of this type
    EXPECT_EQ(changed.count(), 1);

    model.Show(&block, false);
    EXPECT_FALSE(model.data(model.index(i2, 1), Qt::BackgroundRole).isValid());
    model.Show(nullptr, false);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

// The trip table: a rule row between causes and currents, cleared rows
// with the columns kept.
TEST_F(TableModels, TripTableShowsTheRecordAndKeepsItsColumnsWhenCleared)
{
    zek::CTripTableModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    vlk::TripValueRecord record{};
    record[0] = 1;
    model.Show(record, vlk::hardware::kQol, 2);
    ASSERT_GT(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    const int columns = model.columnCount();
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), columns);
    model.Show(record, vlk::hardware::kZek11, 7);
    EXPECT_GT(model.rowCount(), 0);
}

// Two sets that differ in one row: that row alone is marked.
TEST_F(TableModels, CompareTableMarksTheDifferingRowsOnly)
{
    const vlk::dt_parameter first = Block(vlk::hardware::kZek11Earth);
    vlk::dt_parameter second = first;
    second.block[vlk::param_byte::kTimeI1] = static_cast<std::uint8_t>(first.block[vlk::param_byte::kTimeI1] + 1);
    zek::CCompareTableModel model(first, second, "a.zek", "b.zek");
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.DifferingRows(), 1);
    int marked = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        const bool differs = model.data(model.index(r, 0), Qt::UserRole).toBool();
        marked += differs;
        EXPECT_EQ(model.data(model.index(r, 1), Qt::FontRole).value<QFont>().bold(), differs) << r;
    }
    EXPECT_EQ(marked, 1);
    zek::CCompareTableModel same(first, first, "a.zek", "a.zek");
    EXPECT_EQ(same.DifferingRows(), 0);
}

// The list model filled item by item: inserts in the middle, separators,
// texts and colours of rows, a reset that keeps the columns.
TEST_F(TableModels, SeparatorListModelTakesItemsSeparatorsAndColours)
{
    vlk::CSeparatorListModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.InsertColumn(0, "Name"), 0);
    EXPECT_EQ(model.InsertColumn(5, "Wert", Qt::AlignRight), 1);
    EXPECT_EQ(model.InsertItem(-1, "a"), 0);
    EXPECT_EQ(model.InsertItem(-1, "c"), 1);
    EXPECT_EQ(model.InsertItem(1, "b"), 1);
    EXPECT_TRUE(model.SetItemText(1, 1, "2"));
    EXPECT_FALSE(model.SetItemText(7, 1, "x"));
    EXPECT_EQ(model.InsertSeparator(3, 1), 3);
    EXPECT_EQ(model.InsertSeparator(0, 2), -1);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.Text(0, 0) + model.Text(1, 0) + model.Text(2, 0), "abc");
    EXPECT_EQ(model.Text(1, 1), "2");
    EXPECT_TRUE(model.SetRowTextColour(2, Qt::red));
    EXPECT_EQ(model.RowTextColour(2), QColor(Qt::red));
    EXPECT_FALSE(model.SetRowBackgroundColour(9, Qt::red));
    model.DeleteAllItems();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
}

}  // namespace
