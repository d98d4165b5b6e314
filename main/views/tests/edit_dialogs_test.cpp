// The edit dialogs 151, 152, 171 and 172 driven through their controls,
// each test under the C locale and under a German one (whose decimal comma
// must neither show nor stop a typed '.').
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "edit_dialog_support.h"
#include "lang/zek_texts.h"
#include "testsupport/qt_test.h"
#include "views/characteristic_dialog.h"
#include "views/factor_dialog.h"
#include "views/rated_current_dialog.h"
#include "views/value_dialog.h"

namespace zek::test {
namespace {

using vlk::zek_text::kEnterNumber;
using vlk::zek_text::kEnterNumberBetween;

// Controls of the rated-current dialog.
enum : std::uint32_t {
    // The tests get range types 1, 2, 3 and 7 back for kW1, kW2, kW3 and kRelativ.
    kW1 = 1082, kW2 = 1083, kW3 = 1084, kW6 = 1114, kRelativ = 1086,
    kLabelW1 = 1088, kLabelW6 = 1113, kMin = 1094, kMax = 1095, kCurrent = 1044,
};
// Shared by the dialogs tested here, except that the factor dialog's OK has a number of its own,
// kFactorOk.
constexpr std::uint32_t kOk = 1;
constexpr std::uint32_t kCancel = 2;

// Each test first queues what to do in the dialog and which messages to expect, then makes the Ask
// call, which runs the queued steps while the dialog is open and returns the answer.
class EditDialogTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        testsupport::QtApp();
        // A system without the German locale skips those tests instead of failing them.
        if (!locale_.available())
            GTEST_SKIP() << "the locale " << GetParam() << " is not installed";
    }

    // Declared first, so the locale is in force before the other members are built and until they
    // are gone.
    LocaleScope locale_{GetParam()};
    testsupport::ExpectedMessages messages;
    testsupport::DialogDriver dialogs;
};

// A test name may hold only letters, digits and underscores, so the locale names themselves cannot
// serve.
INSTANTIATE_TEST_SUITE_P(Locales, EditDialogTest, ::testing::Values("C.UTF-8", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.param) == "C.UTF-8" ? "C" : "German"; });

// The edit and the two limits of the rated-current dialog.
void ExpectCurrent(QDialog& d, const char* value, const char* lower, const char* upper)
{
    // Texts are compared, not numbers, so that 3,5 in place of 3.5 would fail.
    EXPECT_EQ(TextOf(Edit(d, kCurrent)), value);
    EXPECT_EQ(TextOf(Label(d, kMin)), lower);
    EXPECT_EQ(TextOf(Label(d, kMax)), upper);
}

// W1 starts at 8 A and each further W range at twice the one before, and the multiple is kept on a
// switch: 32 A in W2 is 32 / 16 = 2, so W3 shows 2 x 32 = 64 and the relative range 2. The upper
// limit is the start times 3.5, as in 16 x 3.5 = 56.
TEST_P(EditDialogTest, RatedCurrentRadiosConvertTheValueAndShowTheNewRangesLimits)
{
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Nennstrom");
        EXPECT_TRUE(Radio(d, kW2).isChecked());
        EXPECT_TRUE(Edit(d, kCurrent).isEnabled());
        EXPECT_EQ(TextOf(Label(d, kLabelW1)), "8 A  -- 28 A");
        EXPECT_EQ(TextOf(Label(d, kLabelW6)), "256 A  -- 896 A");
        ExpectCurrent(d, "32", "16", "56");
        Radio(d, kW3).click();
        ExpectCurrent(d, "64", "32", "112");
        Radio(d, kRelativ).click();
        ExpectCurrent(d, "2", "1", "3.5");
        Button(d, kOk).click();
    });
    const auto answer = AskRatedCurrent(nullptr, {{2, 32}, false, 3.5});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->range_type, 7);
    EXPECT_EQ(answer->value, 2);
}

// Tab and Backtab enter the range group at the checked range; the arrow
// keys choose another, which the next Tab enters at.
TEST_P(EditDialogTest, RatedCurrentTabEntersTheRangesAtTheCheckedOne)
{
    dialogs.Expect([](QDialog& d) {
        d.activateWindow();
        // Without an active window the application has no focus widget to compare.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        Edit(d, kCurrent).setFocus(Qt::TabFocusReason);
        QTest::keyClick(&Edit(d, kCurrent), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), &Radio(d, kW2));
        // Space on the radio that is already checked must leave the choice alone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(Radio(d, kW2).isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_TRUE(Radio(d, kW3).isChecked());
        ExpectCurrent(d, "64", "32", "112");
        Edit(d, kCurrent).setFocus(Qt::TabFocusReason);
        QTest::keyClick(&Edit(d, kCurrent), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), &Radio(d, kW3));
        Button(d, kCancel).click();
    });
    EXPECT_FALSE(AskRatedCurrent(nullptr, {{2, 32}, false, 3.5}));
}

// The lock disables the edit but not the conversion: 20 A in W2 is 1.25 times 16, which gives 10 A
// in W1. With 1.875 as the highest multiple, W1 ends at 15 A and W2 at 30 A.
TEST_P(EditDialogTest, RatedCurrentWithTheValueLockedStillChoosesTheRange)
{
    dialogs.Expect([](QDialog& d) {
        EXPECT_FALSE(Edit(d, kCurrent).isEnabled());
        EXPECT_EQ(TextOf(Label(d, kLabelW1)), "8 A  -- 15 A");
        EXPECT_EQ(TextOf(Label(d, kLabelW6)), "256 A  -- 480 A");
        ExpectCurrent(d, "20", "16", "30");
        Radio(d, kW1).click();
        ExpectCurrent(d, "10", "8", "15");
        Button(d, kOk).click();
    });
    const auto answer = AskRatedCurrent(nullptr, {{2, 20}, true, 1.875});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->range_type, 1);
    EXPECT_EQ(answer->value, 10);
}

// A relative current above 1.875 fits no W range of these types: choosing
// one shows it outside the limits, and the way back stays open.
TEST_P(EditDialogTest, RatedCurrentWithTheValueLockedGoesBackFromARangeThatCannotHoldIt)
{
    messages.Expect(kEnterNumberBetween);
    dialogs.Expect([](QDialog& d) {
        // The relative range keeps 3.5 as its upper limit although the request says 1.875, so 2.25
        // is valid here.
        ExpectCurrent(d, "2.25", "1", "3.5");
        Radio(d, kW1).click();
        ExpectCurrent(d, "18", "8", "15");
        Button(d, kOk).click();  // refused: no W1 current is 18 A
        EXPECT_TRUE(d.isVisible());
        // Allowed although 18 A is out of limits, unlike in the unlocked case, where an invalid
        // edit holds the range: a locked value could not be corrected by typing.
        Radio(d, kRelativ).click();
        ExpectCurrent(d, "2.25", "1", "3.5");
        Button(d, kOk).click();
    });
    const auto answer = AskRatedCurrent(nullptr, {{7, 2.25}, true, 1.875});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->range_type, 7);
    EXPECT_EQ(answer->value, 2.25);
}

TEST_P(EditDialogTest, RatedCurrentKeepsTheOldRangeWhileTheEditHoldsNoValueOfIt)
{
    // Expected in the order shown: 60 is above W2's limit, abc is no number.
    messages.Expect(kEnterNumberBetween);
    messages.Expect(kEnterNumber);
    dialogs.Expect([](QDialog& d) {
        Edit(d, kCurrent).setText("60");
        Radio(d, kW3).click();
        // The refused switch puts the check back on W2, leaves the typed text and returns the
        // focus to the edit.
        EXPECT_TRUE(Radio(d, kW2).isChecked());
        EXPECT_FALSE(Radio(d, kW3).isChecked());
        ExpectCurrent(d, "60", "16", "56");
        EXPECT_EQ(d.focusWidget(), &Edit(d, kCurrent));

        Edit(d, kCurrent).setText("abc");
        Radio(d, kRelativ).click();
        EXPECT_TRUE(Radio(d, kW2).isChecked());
        EXPECT_EQ(TextOf(Edit(d, kCurrent)), "abc");

        // Still read as a W2 current, with the comma as decimal sign: 20.5 / 16 x 32 = 41.
        Edit(d, kCurrent).setText("20,5");
        Radio(d, kW3).click();
        ExpectCurrent(d, "41", "32", "112");
        Button(d, kOk).click();
    });
    const auto answer = AskRatedCurrent(nullptr, {{2, 32}, false, 3.5});
    // The limits named are those of W2, the range being left, not of W3.
    EXPECT_EQ(messages.shown().at(0).text, "Bitte geben Sie eine Zahl zwischen 16 und 56 ein.");
    EXPECT_EQ(messages.shown().at(1).text, "Bitte geben Sie eine Zahl ein.");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->range_type, 3);
    EXPECT_EQ(answer->value, 41);
}

TEST_P(EditDialogTest, RatedCurrentOkNeedsAValueOfTheRangeAndCancelGivesNothing)
{
    messages.Expect(kEnterNumberBetween);
    dialogs.Expect([](QDialog& d) {
        // Just above 16 x 3.5 = 56 is refused with the one expected message, while the limit
        // itself is accepted.
        TypeAndClick(d, kCurrent, "56.1", kOk);
        EXPECT_TRUE(d.isVisible());
        TypeAndClick(d, kCurrent, "56", kOk);
        EXPECT_FALSE(d.isVisible());
    });
    const auto answer = AskRatedCurrent(nullptr, {{2, 32}, false, 3.5});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->range_type, 2);
    EXPECT_EQ(answer->value, 56);

    // A range type outside 1..7 starts at W1.
    dialogs.Expect([](QDialog& d) {
        EXPECT_TRUE(Radio(d, kW1).isChecked());
        // 16 lies within W1's 8 to 28 and is shown as it came, without conversion.
        ExpectCurrent(d, "16", "8", "28");
        Radio(d, kW6).click();
        Button(d, kCancel).click();
    });
    EXPECT_FALSE(AskRatedCurrent(nullptr, {{0, 16}, false, 3.5}));
}

TEST_P(EditDialogTest, CharacteristicRadiosCarryTheNamesAndGiveTheCode)
{
    // The position in this list is the code: 1117, the last, gives 7 although its number does not
    // follow on from 1051.
    constexpr std::uint32_t kRadios[] = {1045, 1046, 1047, 1048, 1049, 1050, 1051, 1117};
    constexpr const char* kNames[] = {"DEFINITE_TIME",    "NORMAL_INVERSE", "VERY_INVERSE", "EXTREMLY_INVERSE",
                                      "LONGTIME_INVERSE", "RI_INVERSE",     "KENNLINIE_HH", "FR- FUSE"};
    dialogs.Expect([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Kennlinie");
        for (std::size_t i = 0; i < std::size(kRadios); ++i) {
            EXPECT_EQ(Radio(d, kRadios[i]).text().toStdString(), kNames[i]);
            EXPECT_EQ(Radio(d, kRadios[i]).isChecked(), i == 0) << i;
        }
        Radio(d, 1117).click();
        Button(d, kOk).click();
    });
    EXPECT_EQ(AskCharacteristic(nullptr, 0), 7);

    // A code no radio stands for: OK waits for a choice.
    dialogs.Expect([](QDialog& d) {
        EXPECT_FALSE(Button(d, kOk).isEnabled());
        // The click on the second radio makes OK usable, and its place in the list gives code 1.
        Radio(d, 1046).click();
        Button(d, kOk).click();
    });
    EXPECT_EQ(AskCharacteristic(nullptr, 9), 1);

    dialogs.Expect([](QDialog& d) {
        Radio(d, 1047).click();
        Button(d, kCancel).click();
    });
    EXPECT_FALSE(AskCharacteristic(nullptr, 3));
}

// Controls of the factor dialog.
enum : std::uint32_t { kFactorText = 1101, kFactor = 1099, kLock = 1100, kFactorOk = 1054 };

TEST_P(EditDialogTest, FactorLockedOkSwitchesTheStageOffWithoutReadingTheEdit)
{
    // The stored factor 0 lies below the lower limit 0.90, yet OK is accepted: while the lock is
    // ticked the edit is not checked.
    const CFactorRequest locked{true, 0, 0.90, 2.50, 1481, "Faktor I>"};
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(TextOf(Label(d, kFactorText)), "Bitte geben Sie einen Faktor für I> zwischen 0.90 und 2.50 ein");
        EXPECT_TRUE(Box(d, kLock).isChecked());
        EXPECT_FALSE(Edit(d, kFactor).isEnabled());
        Button(d, kFactorOk).click();
    });
    EXPECT_EQ(AskFactor(nullptr, locked).answer, FactorAnswer::SwitchedOff);

    dialogs.Expect([](QDialog& d) {
        Box(d, kLock).click();
        EXPECT_TRUE(Edit(d, kFactor).isEnabled());
        TypeAndClick(d, kFactor, "1.5", kFactorOk);
    });
    const CFactorResult unlocked = AskFactor(nullptr, locked);
    EXPECT_EQ(unlocked.answer, FactorAnswer::Factor);
    EXPECT_EQ(unlocked.factor, 1.5);

    // Ticking the box and leaving by Cancel changes nothing.
    dialogs.Expect([](QDialog& d) {
        // The edit shows 1.2 and not 1.20, though the prompt writes its limits with two decimals.
        EXPECT_EQ(TextOf(Edit(d, kFactor)), "1.2");
        Box(d, kLock).click();
        EXPECT_FALSE(Edit(d, kFactor).isEnabled());
        Button(d, kCancel).click();
    });
    EXPECT_EQ(AskFactor(nullptr, {false, 1.2, 0.90, 2.50, 1481, "Faktor I>"}).answer, FactorAnswer::Cancelled);
}

TEST_P(EditDialogTest, FactorOkKeepsTheDialogOpenUntilTheFactorIsWithinItsLimits)
{
    // The first is for 2.51, above the limit, the second for the empty edit, which counts as no
    // number.
    messages.Expect(kEnterNumberBetween);
    messages.Expect(kEnterNumber);
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(TextOf(Label(d, kFactorText)), "Bitte geben Sie einen Faktor für Ie> zwischen 0.20 und 2.50 ein");
        TypeAndClick(d, kFactor, "2.51", kFactorOk);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), &Edit(d, kFactor));
        TypeAndClick(d, kFactor, "", kFactorOk);
        EXPECT_TRUE(d.isVisible());
        // The lower limit itself, written with a comma, is accepted.
        TypeAndClick(d, kFactor, "0,2", kFactorOk);
    });
    const CFactorResult answer = AskFactor(nullptr, {false, 1, 0.20, 2.50, 1483, "Faktor Ie>"});
    // The message writes the limits without trailing zeros, where the prompt has 0.20 and 2.50.
    EXPECT_EQ(messages.shown().at(0).text, "Bitte geben Sie eine Zahl zwischen 0.2 und 2.5 ein.");
    EXPECT_EQ(answer.answer, FactorAnswer::Factor);
    EXPECT_EQ(answer.factor, 0.2);
}

// Controls of the value dialog.
enum : std::uint32_t { kValueText = 1102, kValue = 1103 };

TEST_P(EditDialogTest, ValueRefusesNumbersOutsideItsLimitsAndTakesTheLimitItself)
{
    // One for each refused text: 0.03 is too low, 301 too high and 1.2.3 is no number.
    messages.Expect(kEnterNumberBetween);
    messages.Expect(kEnterNumberBetween);
    messages.Expect(kEnterNumber);
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(TextOf(Label(d, kValueText)), "Bitte geben Sie eine Zeit zwischen 0.04s und 300.00s ein");
        EXPECT_EQ(TextOf(Edit(d, kValue)), "1.1");
        for (const char* refused : {"0.03", "301", "1.2.3"}) {
            TypeAndClick(d, kValue, refused, kOk);
            EXPECT_TRUE(d.isVisible()) << refused;
            EXPECT_EQ(d.focusWidget(), &Edit(d, kValue)) << refused;
            // The refused text stays, so it can be corrected in place.
            EXPECT_EQ(TextOf(Edit(d, kValue)), refused);
        }
        TypeAndClick(d, kValue, "300", kOk);
    });
    EXPECT_EQ(AskValue(nullptr, {1.1, 0.04, 300, 1474, "Zeit tI>"}), 300);
    EXPECT_EQ(messages.shown().at(0).text, "Bitte geben Sie eine Zahl zwischen 0.04 und 300 ein.");

    // The lower limit is accepted too, so both ends belong to the range.
    dialogs.Expect([](QDialog& d) { TypeAndClick(d, kValue, "0.04", kOk); });
    EXPECT_EQ(AskValue(nullptr, {1.1, 0.04, 300, 1474, "Zeit tI>"}), 0.04);
}

TEST_P(EditDialogTest, ValueTakesADecimalCommaAndCancelGivesNothing)
{
    dialogs.Expect([](QDialog& d) {
        // The prompt follows the text number in the request, 1475 here for a multiplier and 1474
        // above for a time.
        EXPECT_EQ(TextOf(Label(d, kValueText)), "Bitte geben Sie einen Faktor zwischen 0.05  und 10.00 ein.");
        EXPECT_EQ(TextOf(Edit(d, kValue)), "0.05");
        TypeAndClick(d, kValue, "1,5", kOk);
    });
    EXPECT_EQ(AskValue(nullptr, {0.05, 0.05, 10, 1475, "Faktor (a)"}), 1.5);

    dialogs.Expect([](QDialog& d) {
        // 2 would be valid, so the empty answer comes from Cancel alone.
        Edit(d, kValue).setText("2");
        Button(d, kCancel).click();
    });
    EXPECT_FALSE(AskValue(nullptr, {0.05, 0.05, 10, 1475, "Faktor (a)"}));
}

}  // namespace
}  // namespace zek::test
