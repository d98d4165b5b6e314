// The row editor of the parameter view on blocks of the hardware types:
// which rows open which dialog, what OK writes, and what stays untouched.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edit_dialog_support.h"
#include "model/para_calc.h"
#include "model/value_conversion.h"
#include "model/view_rows.h"
#include "testsupport/qt_test.h"
#include "views/row_editor.h"

namespace zek::test {
namespace {

namespace row = vlk::param_row;
namespace byte = vlk::param_byte;

// Drives the real edit dialogs through EditParameterRow and checks what they leave in a parameter
// block. A test prepares a block, hands the dialog driver a function that inspects and answers the
// next dialog, and then calls EditParameterRow with the row and the permission for the I>> rows.
// The result is empty when no dialog opened or it was cancelled; otherwise it names the rows to
// refresh, and the block holds the new code. Where nothing may open, the tests also check that the
// driver's run count stays 0.
constexpr std::uint32_t kOk = 1;
constexpr std::uint32_t kCancel = 2;
// The factor dialog's OK button has its own number; the rated-current, characteristic and value
// dialogs are closed with kOk.
constexpr std::uint32_t kFactorOk = 1054;
constexpr std::uint32_t kFactorEdit = 1099;
constexpr std::uint32_t kLock = 1100;
constexpr std::uint32_t kValueEdit = 1103;

// Builds a block with the defaults of the hardware type. The range type is assigned last because
// SetDefaultParameters sets it to 7.
vlk::dt_parameter Block(std::int32_t hardware_type, std::int32_t range_type = 2)
{
    vlk::dt_parameter block;
    vlk::SetDefaultParameters(block, hardware_type);
    block.range_type = range_type;
    return block;
}

class RowEditorTest : public ::testing::Test {
protected:
    // The body runs after messages and dialogs are constructed, so the call to QtApp precedes each
    // test's own code but not the construction of these two members.
    RowEditorTest() { testsupport::QtApp(); }

    testsupport::ExpectedMessages messages;
    testsupport::DialogDriver dialogs;
};

TEST_F(RowEditorTest, RatedCurrentSetsRangeAndCodeAndNamesTheRowsOfItsCurrents)
{
    struct Case {
        std::int32_t hardware_type;
        bool value_locked;
        const char* w1_label;
        std::vector<int> refresh;
    };
    // The refresh rows are compared in order, so on hardware type 10 the base-current row 11 has
    // to come before row 2. Types 6 and 10 belong to the second family, whose W1 ends at 15 A.
    const Case cases[] = {
        {1, false, "8 A  -- 28 A", {0, 2, 4}},
        {3, false, "8 A  -- 28 A", {0, 2, 4, 6}},
        {2, true, "8 A  -- 28 A", {0, 2, 4}},
        {4, true, "8 A  -- 28 A", {0, 2, 4, 6}},
        {6, true, "8 A  -- 15 A", {0, 2, 4, 6, 9}},
        {10, true, "8 A  -- 15 A", {0, 11, 2, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hardware_type);
        vlk::dt_parameter block = Block(c.hardware_type);
        block.block[byte::kRatedCurrent] = 20;  // 20 A in W2
        // The answer is registered before the call below, because EditParameterRow returns its
        // result only after the dialog has been closed.
        dialogs.Expect([&](QDialog& d) {
            EXPECT_EQ(TextOf(Edit(d, 1044)), "20");
            EXPECT_EQ(Edit(d, 1044).isEnabled(), !c.value_locked);
            EXPECT_EQ(TextOf(Label(d, 1088)), c.w1_label);
            Radio(d, 1084).click();  // W3: 40 A
            Button(d, kOk).click();
        });
        const auto edit = EditParameterRow(nullptr, block, row::kRatedCurrent, false);
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->changed);
        EXPECT_TRUE(edit->range_changed);
        EXPECT_EQ(edit->new_range, 3);
        EXPECT_EQ(edit->refresh_rows, c.refresh);
        EXPECT_EQ(block.range_type, 3);
        // The code stays while the range moves: code 20 is 1.25 times the lower limit, which is 20
        // A in W2 (16 A) and 40 A in W3 (32 A).
        EXPECT_EQ(block.block[byte::kRatedCurrent], 20);
    }
}

TEST_F(RowEditorTest, RatedCurrentTypedIntoTheRelativeRangeGivesItsCode)
{
    vlk::dt_parameter block = Block(1, 7);
    dialogs.Expect([](QDialog& d) {
        EXPECT_TRUE(Radio(d, 1086).isChecked());
        TypeAndClick(d, 1044, "3,5", kOk);
    });
    ASSERT_TRUE(EditParameterRow(nullptr, block, row::kRatedCurrent, false));
    EXPECT_EQ(block.range_type, 7);
    // Agrees with steps of 1/80 of the lower limit, as code 20 does in the test above: 1 + 200 /
    // 80 = 3.5.
    EXPECT_EQ(block.block[byte::kRatedCurrent], 200);
}

TEST_F(RowEditorTest, OnlyTheRangeOfOtherHardwareTypesCanBeChanged)
{
    for (std::int32_t hardware_type : {0, 2, 4, 6, 10}) {
        const vlk::dt_parameter before = Block(hardware_type);
        vlk::dt_parameter block = before;
        // The comparison with kRatedCurrent comes first so that the call is skipped for that row,
        // which would open a dialog nobody answers. The permission is given, so it cannot be the
        // cause of a refusal.
        for (int r : vlk::ParameterViewRows(hardware_type))
            EXPECT_TRUE(r == row::kRatedCurrent || !EditParameterRow(nullptr, block, r, true))
                << hardware_type << " row " << r;
        EXPECT_EQ(block, before);
    }
    EXPECT_EQ(dialogs.runs(), 0);
}

TEST_F(RowEditorTest, RowsWithoutAnEditorOrNotShownOpenNothing)
{
    vlk::dt_parameter block = Block(1);
    const vlk::dt_parameter before = block;
    // Hardware type 1 has no earth current and no Ib, so these rows are not in its table; 12 lies
    // just past the last row and -1 before the first.
    for (int r : {row::kFactorIe1, row::kTimeIe1, row::kEarthCharacteristic, row::kBaseCurrent, 12, -1})
        EXPECT_FALSE(EditParameterRow(nullptr, block, r, true)) << r;
    EXPECT_EQ(block, before);
    EXPECT_EQ(dialogs.runs(), 0);
}

TEST_F(RowEditorTest, CharacteristicSwitchBetweenDefiniteAndInverseResetsTheTimeByte)
{
    struct Case {
        std::uint8_t old_code;
        std::uint32_t radio;
        std::uint8_t new_code;
        std::uint8_t time_byte;  // was 50
    };
    // Code 50 would mean a time on one scale and a multiplier on the other, so a switch between
    // them replaces it. Code 200 names no characteristic, yet going from it to definite time
    // resets the byte as well.
    const Case cases[] = {
        {0, 1046, 1, 199},   // to NORMAL_INVERSE: a = 0.05
        {3, 1045, 0, 0},     // to DEFINITE_TIME: 0.04 s
        {1, 1047, 2, 50},    // inverse to inverse
        {0, 1045, 0, 50},    // the same
        {200, 1045, 0, 0},   // no characteristic to definite time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_code);
        vlk::dt_parameter block = Block(3);
        block.block[byte::kCharacteristic] = c.old_code;
        block.block[byte::kTimeI1] = 50;
        dialogs.Expect([&](QDialog& d) {
            Radio(d, c.radio).click();
            Button(d, kOk).click();
        });
        const auto edit = EditParameterRow(nullptr, block, row::kCharacteristic, false);
        ASSERT_TRUE(edit);
        // OK counts as a change even when the characteristic stays the same, as in the fourth
        // case.
        EXPECT_TRUE(edit->changed);
        EXPECT_FALSE(edit->range_changed);
        EXPECT_EQ(edit->refresh_rows, (std::vector<int>{1, 3}));
        EXPECT_EQ(block.block[byte::kCharacteristic], c.new_code);
        EXPECT_EQ(block.block[byte::kTimeI1], c.time_byte);
    }
}

// One OK through a factor or value dialog: what it shows, what is typed,
// the code it leaves.
struct EditCase {
    const char* name;
    std::int32_t hardware_type;
    int row;
    std::size_t byte;
    std::uint8_t before;
    const char* text;   // the dialog's explanation
    const char* shown;  // the edit's text at the start
    // Has to close the dialog itself, with OK, after making its entries.
    std::function<void(QDialog&)> answer;
    std::uint8_t after;
};

// The explanation and the edit of the factor dialog or of the value dialog.
std::string Explanation(QDialog& d)
{
    // The control that is found tells the dialogs apart: 1101 exists in the factor dialog, and
    // without it the text is taken from 1102 of the value dialog.
    QLabel* factor_text = vlk::FindControl<QLabel>(&d, 1101);
    return TextOf(factor_text ? *factor_text : Label(d, 1102));
}

QLineEdit& NumberEdit(QDialog& d)
{
    QLineEdit* factor = vlk::FindControl<QLineEdit>(&d, kFactorEdit);
    return factor ? *factor : Edit(d, kValueEdit);
}

// Returns an answer that types text and clicks ok. It runs after this function has returned, hence
// the capture by value; text is kept as a pointer and must live until then, as a string literal
// does.
std::function<void(QDialog&)> Type(std::uint32_t edit, const char* text, std::uint32_t ok)
{
    return [=](QDialog& d) { TypeAndClick(d, edit, text, ok); };
}

// The click toggles the box, so this switches off a stage that was on when the dialog opened.
void SwitchOff(QDialog& d)
{
    Box(d, kLock).click();
    Button(d, kFactorOk).click();
}

// Expects a stage that is off: the click switches it on, then the factor is typed with a decimal
// comma.
void SwitchOnAt15(QDialog& d)
{
    Box(d, kLock).click();
    TypeAndClick(d, kFactorEdit, "1,5", kFactorOk);
}

TEST_F(RowEditorTest, FactorAndValueRowsWriteTheirScalesCodes)
{
    const char* i1 = "Bitte geben Sie einen Faktor für I> zwischen 0.90 und 2.50 ein";
    const char* i2 = "Bitte geben Sie einen Faktor für I>> zwischen 0.90 und 20.00 ein";
    const char* ie1 = "Bitte geben Sie einen Faktor für Ie> zwischen 0.20 und 2.50 ein";
    // The I> codes follow 0.90 + 0.05 * code: 2 is 1.0 and 12 is 1.5. The I>> codes fit 0.90 +
    // 0.10 * code: 1 is 1.0 and 41 is 5.0. A stage that is off shows 0 in the edit.
    const EditCase cases[] = {
        {"I> factor", 1, row::kFactorI1, byte::kFactorI1, 2, i1, "1", Type(kFactorEdit, "1.5", kFactorOk), 12},
        {"I> off", 1, row::kFactorI1, byte::kFactorI1, 2, i1, "1", SwitchOff, vlk::kOffCode},
        {"I> on", 3, row::kFactorI1, byte::kFactorI1, vlk::kOffCode, i1, "0", SwitchOnAt15, 12},
        {"tI> time", 1, row::kTimeI1, byte::kTimeI1, 96,
         "Bitte geben Sie eine Zeit zwischen 0.04s und 300.00s ein", "1", Type(kValueEdit, "7.3", kOk), 140},
        {"I>> factor", 1, row::kFactorI2, byte::kFactorI2, 1, i2, "1", Type(kFactorEdit, "5", kFactorOk), 41},
        {"tI>>", 1, row::kTimeI2, byte::kTimeI2, 0,
         "Bitte geben Sie eine Zeit zwischen 0.04s und 3.00s ein", "0.04", Type(kValueEdit, "2", kOk), 146},
        {"Ie> factor", 3, row::kFactorIe1, byte::kFactorIe1, 3, ie1, "0.2", Type(kFactorEdit, "0.5", kFactorOk), 9},
        {"Ie> off", 3, row::kFactorIe1, byte::kFactorIe1, 3, ie1, "0.2", SwitchOff, vlk::kOffCode},
        {"tIe>", 3, row::kTimeIe1, byte::kTimeIe1, 0,
         "Bitte geben Sie eine Zeit zwischen 0.10s und 20.00s ein", "0.1", Type(kValueEdit, "20", kOk), 199},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        vlk::dt_parameter block = Block(c.hardware_type);
        block.block[c.byte] = c.before;
        // Copied after the starting code is set, so it differs from block in one byte. The
        // comparison of whole blocks then also proves that the range type, the other settings and
        // the checksum byte stay as they were.
        vlk::dt_parameter expected = block;
        expected.block[c.byte] = c.after;
        const std::string title = vlk::CParaCalc().FormatParameter(block, c.row, vlk::column::kName);
        dialogs.Expect([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), title) << "a screen reader names the dialog by its row";
            EXPECT_EQ(Explanation(d), c.text);
            EXPECT_EQ(TextOf(NumberEdit(d)), c.shown);
            c.answer(d);
        });
        const auto edit = EditParameterRow(nullptr, block, c.row, true);
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->changed);
        EXPECT_EQ(edit->refresh_rows, std::vector<int>{c.row});
        EXPECT_EQ(block, expected);
    }
}

TEST_F(RowEditorTest, TimeRowUnderAnInverseCharacteristicEditsTheMultiplier)
{
    vlk::dt_parameter block = Block(1);
    block.block[byte::kCharacteristic] = 2;
    // The multiplier falls as the code rises: code 0 is 10.00 and code 199 is 10 - 0.05 * 199 =
    // 0.05. Under definite time the same code 0 means 0.04 s.
    block.block[byte::kTimeI1] = 0;
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(TextOf(Label(d, 1102)), "Bitte geben Sie einen Faktor zwischen 0.05  und 10.00 ein.");
        EXPECT_EQ(TextOf(Edit(d, kValueEdit)), "10");
        TypeAndClick(d, kValueEdit, "0.05", kOk);
    });
    ASSERT_TRUE(EditParameterRow(nullptr, block, row::kTimeI1, false));
    EXPECT_EQ(block.block[byte::kTimeI1], 199);
}

TEST_F(RowEditorTest, IGrRowsOpenOnlyWithThePermission)
{
    vlk::dt_parameter block = Block(1);
    const vlk::dt_parameter before = block;
    EXPECT_FALSE(EditParameterRow(nullptr, block, row::kFactorI2, false));
    EXPECT_FALSE(EditParameterRow(nullptr, block, row::kTimeI2, false));
    EXPECT_EQ(dialogs.runs(), 0);
    EXPECT_EQ(block, before);

    dialogs.Expect([](QDialog& d) { Button(d, kCancel).click(); });
    dialogs.Expect([](QDialog& d) { Button(d, kCancel).click(); });
    EXPECT_FALSE(EditParameterRow(nullptr, block, row::kFactorI2, true));
    EXPECT_FALSE(EditParameterRow(nullptr, block, row::kTimeI2, true));
    // A cancelled dialog and a refused row both give an empty result, so the run count is what
    // shows that the two dialogs opened.
    EXPECT_EQ(dialogs.runs(), 2);
}

// Cancel in every row's dialog, after changing what the dialog lets change.
TEST_F(RowEditorTest, CancelLeavesTheBlockUntouched)
{
    // Serves every kind of dialog: a control that the open dialog lacks is not found and its step
    // is skipped.
    auto change_and_cancel = [](QDialog& d) {
        if (auto* lock = vlk::FindControl<QCheckBox>(&d, kLock))
            lock->click();
        if (auto* w3 = vlk::FindControl<QRadioButton>(&d, 1084))
            w3->click();
        if (auto* very_inverse = vlk::FindControl<QRadioButton>(&d, 1047))
            very_inverse->click();
        if (auto* value = vlk::FindControl<QLineEdit>(&d, kValueEdit))
            value->setText("1.5");
        Button(d, kCancel).click();
    };
    for (std::int32_t hardware_type : {1, 3, 6}) {
        vlk::dt_parameter block = Block(hardware_type);
        // Taken once per hardware type, so each row is compared with the original block and a
        // stray write shows up at the row that made it.
        const vlk::dt_parameter before = block;
        for (int r : vlk::ParameterViewRows(hardware_type)) {
            SCOPED_TRACE(std::to_string(hardware_type) + " row " + std::to_string(r));
            // An answer is registered just for rows that open a dialog: every row on types 1 and
            // 3, but the rated current alone on type 6.
            if (hardware_type != 6 || r == row::kRatedCurrent)
                dialogs.Expect(change_and_cancel);
            EXPECT_FALSE(EditParameterRow(nullptr, block, r, true));
            EXPECT_EQ(block, before);
        }
    }
}

}  // namespace
}  // namespace zek::test
