// The coordination window: marked sets graded on one plot with their
// ratios, following their edits, on paper and as CSV.
#include <QAction>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItem>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "documents/zek_doc.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "model/value_conversion.h"
#include "passwords/password_store.h"
#include "platform/registry.h"
#include "ui/multi_tree.h"
#include "views/coordination_window.h"
#include "testsupport/sample_sets.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

namespace fs = std::filesystem;
using namespace cmd;
using namespace vlk::zek_text;

using testsupport::DefiniteTimeSet;

// Starts the program with two open sets that differ in their delay: the feeder trips after 0.2 s,
// the incomer after 0.6 s, both from 1.0 x In. The 0.4 s between them is the margin the tests
// expect.
class CoordinationTest : public ZekTest {
protected:
    CoordinationTest()
    {
        fs::create_directories(folder());
        // The directory is made and stored before Start(), so the program finds it in place from
        // its first moment.
        EXPECT_TRUE(CPasswordStore().SetParameterDirectory(folder().string()));
        Start();
        feeder = Add("feeder.zek", DefiniteTimeSet(1.0, 0.2));
        incomer = Add("incomer.zek", DefiniteTimeSet(1.0, 0.6));
    }
    fs::path folder() const { return env.root() / "relais"; }

    // Writes a parameter file and opens it through the menu command, as a user would. The returned
    // path is also the text of the set's item in the workspace bar, which Mark and the tests use
    // to find it.
    QString Add(const std::string& name, const vlk::dt_parameter& p)
    {
        const fs::path path = folder() / name;
        EXPECT_EQ(vlk::WriteParameterFile(path, p), vlk::ParameterFileWrite::Ok);
        // Queued before the command runs, because the file dialog is answered while Execute is
        // still at work.
        choices.Expect({Q(path)});
        EXPECT_TRUE(frame().Execute(kMenuOpen));
        return Q(path);
    }

    // Leaves exactly the named items marked. A text must be in the tree already, since the found
    // item is used without a null test.
    void Mark(const QStringList& texts)
    {
        vlk::CMultiTree& tree = frame().workspace_bar().tree();
        tree.MarkAll(false);
        for (const QString& text : texts)
            tree.SetItemState(frame().workspace_bar().FindItemByText(text)->index(), vlk::CMultiTree::kMarked,
                              vlk::CMultiTree::kMarked);
    }

    // The next ratio dialog gets this text and OK.
    void AnswerRatio(const QString& ratio)
    {
        // The ratio is captured by copy because the answer runs later, after this function has
        // returned. The cast to a reference throws if some dialog other than an input dialog turns
        // up.
        dialogs.Expect([ratio](QDialog& d) {
            auto& input = dynamic_cast<QInputDialog&>(d);
            input.setTextValue(ratio);
            input.accept();
        });
    }

    // Null when no child window is current or when the current one is of another class, which lets
    // tests check that no plan was opened.
    CCoordinationWindow* Window() { return qobject_cast<CCoordinationWindow*>(frame().mdi_area().currentSubWindow()); }

    // The table's rows, cells joined by tabs.
    static std::string TableRows(const CCoordinationWindow& window)
    {
        std::string rows;
        const QTableWidget& table = window.table();
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList cells;
            // A cell without an item would be a null pointer here, so the window has to fill each
            // column, if need be with "-".
            for (int c = 0; c < table.columnCount(); ++c)
                cells << table.item(r, c)->text();
            rows += cells.join('\t').toStdString() + "\n";
        }
        return rows;
    }

    // The primary current of I> 1.0 x In behind ratio.
    static std::string Primary(double ratio)
    {
        std::ostringstream text;
        text.setf(std::ios::fixed);
        text.precision(1);
        // The factor goes through its code and back, so the expected value carries the same
        // rounding as a value stored in a set.
        text << ratio * vlk::FactorA(vlk::FactorACode(1.0)) * vlk::RatedCurrent(0, 2);
        return text.str();
    }

    testsupport::ExpectedFileChoices choices;
    QString feeder, incomer;
};

TEST_F(CoordinationTest, MarkedSetsAreGradedOnPrimaryAmperesAndFollowTheirEdits)
{
    Mark({feeder, incomer});
    // The dialogs come in the order of the sets: the first answer belongs to the feeder, the
    // second to the incomer.
    AnswerRatio("100/1");
    AnswerRatio("400/1");
    ASSERT_TRUE(frame().Execute(kCoordination));
    CCoordinationWindow* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Staffelplan");
    // The smallest margin is 0.6 s - 0.2 s = 0.400 s. It is found at the incomer's pickup current,
    // since below it the incomer does not trip and there is nothing to compare. The earth stages
    // give a row of their own, though they are not compared.
    const std::string rows_graded = feeder.toStdString() + "\t" + incomer.toStdString() + "\tPhasenstufen\t0.400\t" +
                                    Primary(400) + "\tgestaffelt\n" + feeder.toStdString() + "\t" +
                                    incomer.toStdString() + "\tErdstufen\t-\t-\tnicht verglichen\n";
    EXPECT_EQ(TableRows(*window), rows_graded);
    EXPECT_EQ(window->table().horizontalHeaderItem(4)->text(), "bei Strom [A primär]");

    // The ratios are kept by set name.
    vlk::RegistryKey key;
    std::string stored;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Coordination", false, key),
              vlk::RegStatus::Ok);
    // The value's name is the set's whole path, so a set of the same file name in another folder
    // keeps its own ratio.
    ASSERT_EQ(key.ReadString(incomer.toStdString(), stored), vlk::RegStatus::Ok);
    EXPECT_EQ(stored, "400/1");

    // A larger margin than the pair keeps.
    window->margin().setValue(0.45);
    // The pair keeps 0.4 s, so a demanded 0.45 s must turn the result.
    EXPECT_NE(TableRows(*window).find("\tStaffelzeit zu klein\n"), std::string::npos) << TableRows(*window);
    // Back to 0.3 s, which the later rows and the printed "Staffelzeit: 0.300 s" depend on.
    window->margin().setValue(0.3);

    // An edit of the open feeder: tI> 0.5 s leaves 0.1 s.
    emit frame().workspace_bar().ItemActivated(frame().workspace_bar().FindItemByText(feeder));
    auto* doc = app->state().open_sets.Find(DocKind::PcSet, feeder);
    ASSERT_NE(doc, nullptr);
    doc->parameters().block[vlk::param_byte::kTimeI1] = vlk::TimeT1Code(0.5);
    // The code was written straight into the parameter block, so the plan learns of it through
    // this call. The margin is now 0.6 s - 0.5 s = 0.100 s.
    doc->NotifyEdited();
    EXPECT_NE(TableRows(*window).find("\tPhasenstufen\t0.100\t"), std::string::npos) << TableRows(*window);
    // Restores 0.2 s, as the rows are compared with the first result again below.
    doc->parameters().block[vlk::param_byte::kTimeI1] = vlk::TimeT1Code(0.2);
    doc->NotifyEdited();

    // The incomer made the feeder: it starts at 6400 A, the feeder at 1600 A.
    frame().mdi_area().setActiveSubWindow(window);
    window->list().setCurrentRow(1);
    window->MoveCurrent(-1);
    EXPECT_EQ(window->sets().front().name, incomer);
    // The feeder now counts as the upper relay but picks up at a quarter of the incomer's current.
    // Between Primary(100) and Primary(400) it therefore trips alone.
    EXPECT_NE(TableRows(*window).find("\toberes Relais löst allein aus ab " + Primary(100) + "\n"), std::string::npos)
        << TableRows(*window);
    // No row is selected again: the current row has to follow the moved set for this step to undo
    // the first.
    window->MoveCurrent(1);
    EXPECT_EQ(TableRows(*window), rows_graded);

    const fs::path pdf = env.root() / "staffel.pdf";
    choices.Expect({Q(pdf)});
    // The window's actions carry their command number as object name, which is how the test finds
    // them.
    window->findChild<QAction*>(QString::number(kCurvePdf))->trigger();
    // Needs the pdftotext program on the machine; the last argument "-" sends the text to standard
    // output.
    auto text = testsupport::Run({"pdftotext", "-layout", pdf.string(), "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The PDF's fonts set "ff" as one ligature glyph.
    for (std::size_t at; (at = text.out.find("\xef\xac\x80")) != std::string::npos;)
        text.out.replace(at, 3, "ff");
    for (const std::string& expected : {std::string("Staffelplan"), std::string("Staffelzeit: 0.300 s"),
                                       "1. " + feeder.toStdString() + " (100/1)", "2. " + incomer.toStdString(),
                                       std::string("gestaffelt"), std::string("nicht verglichen"),
                                       std::string("Phasenstufen"), std::string("Zeit [s]")})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;

    const fs::path csv = env.root() / "staffel.csv";
    choices.Expect({Q(csv)});
    window->findChild<QAction*>(QString::number(kCoordCsv))->trigger();
    // Read as binary so that the "\r\n" line ends reach the comparison unchanged.
    std::ifstream in(csv, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "Abgang (unten),Einspeisung (oben),Stufen,Kleinste Staffelzeit [s],bei Strom [A primär],"
                       "Ergebnis\r\n" +
                           feeder.toStdString() + "," + incomer.toStdString() + ",Phasenstufen,0.400," +
                           Primary(400) + ",gestaffelt\r\n" + feeder.toStdString() + "," + incomer.toStdString() +
                           ",Erdstufen,-,-,nicht verglichen\r\n");

    // A second window takes the stored ratios without asking.
    ASSERT_TRUE(frame().Execute(kCoordination));
    EXPECT_EQ(TableRows(*Window()), rows_graded);
}

// The incomer's ratio is refused three times, as zero, as text and as too large. Until a good one
// comes, the pair cannot be put on one scale: the table stays empty and the axis names the set
// that lacks a ratio.
TEST_F(CoordinationTest, RefusedRatiosLeaveTheSetWithoutOneUntilAGoodOneIsGiven)
{
    Mark({feeder, incomer});
    AnswerRatio("100/1");
    AnswerRatio("0");
    messages.Expect(kCoordRatioNotPositive);
    ASSERT_TRUE(frame().Execute(kCoordination));
    CCoordinationWindow* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->table().rowCount(), 0);
    EXPECT_FALSE(window->picture().axis.ok);
    EXPECT_NE(window->picture().axis.error.find("Für " + incomer.toStdString() + " fehlt"), std::string::npos)
        << window->picture().axis.error;

    // Row 1 is the incomer; EditCurrentRatio works on the current row.
    window->list().setCurrentRow(1);
    for (const auto& [typed, message] : {std::pair{"abc", kCoordRatioNotANumber}, {"1e9", kCoordRatioOutOfRange}}) {
        AnswerRatio(typed);
        messages.Expect(message);
        window->EditCurrentRatio();
        EXPECT_EQ(window->table().rowCount(), 0) << typed;
    }
    AnswerRatio("400/1");
    window->EditCurrentRatio();
    // One pair gives two rows, phase stages and earth stages.
    EXPECT_EQ(window->table().rowCount(), 2);
    EXPECT_TRUE(window->picture().axis.ok);
}

// The command counts as handled although it ends in a message, so Execute is true while no window
// opens.
TEST_F(CoordinationTest, FewerThanTwoSetsAtHandAreTold)
{
    Mark({feeder});
    messages.Expect(kCoordNeedsTwo);
    EXPECT_TRUE(frame().Execute(kCoordination));
    EXPECT_EQ(Window(), nullptr);
}

}  // namespace
}  // namespace zek::test
