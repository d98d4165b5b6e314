// Parameter sets in the workspace: new sets, PC files, opening, saving and
// closing with the prompts.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QAction>
#include <QDate>
#include <QLocale>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "app/set_commands.h"
#include "app/set_commands.h"
#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "documents/zek_doc.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "models/compare_table_model.h"
#include "models/parameter_table_model.h"
#include "passwords/password_store.h"
#include "ui/control_id.h"
#include "ui/multi_tree.h"
#include "ui/separator_list_ctrl.h"
#include "views/child_frame.h"
#include "views/compare_window.h"
#include "views/curve_window.h"
#include "views/view_parameter.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

namespace fs = std::filesystem;
using namespace cmd;


// Starts from the defaults of the given hardware type and changes only two fields, so the sets
// made from it differ from a fresh default set. Entry 2 of the block is the factor that the
// editing tests change and that the curve's PDF shows as "Faktor I>: 1.50 x Is".
vlk::dt_parameter Block(std::int32_t hardware_type)
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, hardware_type);
    p.block[2] = 12;  // I> 1.5 x Is
    p.range_type = 2;
    return p;
}

// Each test drives the running application through its frame: it executes menu commands or
// activates tree items, then looks at the tree, the child windows and the list of open sets.
// Dialogs, messages and file choices open inside those calls, so their answers must be queued with
// Expect() beforehand and in the order in which they will be asked. A file is first written with
// Write(), then brought into the tree with AddFile(), and gets a window only through Open().
class SetsTest : public ZekTest {
protected:
    // The parameter directory is created and stored before Start(), so it is already in place when
    // the application starts. The choices member is constructed before this body runs, so file
    // choices can be answered from the start on.
    SetsTest()
    {
        fs::create_directories(folder());
        EXPECT_TRUE(CPasswordStore().SetParameterDirectory(folder().string()));
        Start();
    }
    fs::path folder() const { return env.root() / "relais"; }

    // A failed write is recorded but does not stop the test; the path is returned in either case.
    fs::path Write(const std::string& name, const vlk::dt_parameter& p)
    {
        const fs::path path = folder() / name;
        EXPECT_EQ(vlk::WriteParameterFile(path, p), vlk::ParameterFileWrite::Ok);
        return path;
    }

    // The items under the PC root.
    QStringList PcItems()
    {
        QStringList texts;
        if (QStandardItem* root = frame().workspace_bar().FindItemByData(ItemData::PcRoot))
            for (int i = 0; i < root->rowCount(); ++i)
                texts << root->child(i)->text();
        return texts;
    }

    // Queues the path as the answer of the file dialog and then runs the menu command that asks
    // for it. The result is that of Execute(), not a sign that the file joined the tree; tests of
    // refused files ignore it and look at PcItems() and the messages.
    bool AddFile(const fs::path& path)
    {
        choices.Expect({Q(path)});
        return frame().Execute(kMenuOpen);
    }

    // A double-click on the item with this text.
    void Open(const QString& text)
    {
        // The assertion leaves only this helper, not the calling test, so after a missing item the
        // test goes on with whatever child was active before.
        QStandardItem* item = frame().workspace_bar().FindItemByText(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        emit frame().workspace_bar().ItemActivated(item);
    }

    // Null when no child is current or when the current one is of another class, such as a curve
    // or compare window that is not a CChildFrame.
    CChildFrame* ActiveChild() { return qobject_cast<CChildFrame*>(frame().mdi_area().currentSubWindow()); }
    // Neither this nor ActiveSet() checks for a null child, and the casts are unchecked. Both may
    // be called only while the window of an opened PC set is the current one.
    CViewParameter& ActiveView() { return static_cast<CViewParameter&>(ActiveChild()->view()); }
    CZEKDoc& ActiveSet() { return static_cast<CZEKDoc&>(ActiveChild()->document()); }

    std::string Rows() { return ActiveRows(frame()); }

    testsupport::ExpectedFileChoices choices;
};

TEST_F(SetsTest, AnOpenedFileShowsTheRowsZekctlPrints)
{
    for (std::int32_t hardware_type : {1, 3, 6, 10}) {
        SCOPED_TRACE(hardware_type);
        const fs::path file = Write("typ" + std::to_string(hardware_type) + ".zek", Block(hardware_type));
        ASSERT_TRUE(AddFile(file));
        Open(Q(file));
        // The command line tool reads the same file in its own process, and its output must match
        // the rows of the view character by character, tabs and line ends included.
        const auto shown = testsupport::Run({(testsupport::BuildBin() / "zekctl").string(), "show", file.string()});
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(Rows(), shown.out);
        EXPECT_TRUE(ActiveSet().title().startsWith(Q(file)));
    }
    // The files of the earlier rounds stay in the tree, so the four types leave four items.
    EXPECT_EQ(PcItems().size(), 4);
}

TEST_F(SetsTest, AFileThatIsNoParameterFileIsNotAdded)
{
    // The lengths are given explicitly because a string built from a plain literal would end
    // before the zero byte. The first case has 4 + 24 = 28 bytes, the size of a set saved by the
    // application, so its length alone cannot give it away; the others have 14 and 20 bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"003", std::string("003\0", 4) + std::string(24, '\0')},
        {"002 cut short", std::string("002\0", 4) + std::string(10, '\0')},
        {"001 without its zero byte", std::string("0012") + std::string(16, '\0')},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const fs::path file = folder() / (std::string(what) + ".zek");
        // The stream is a temporary that is destroyed at the end of this statement, so the bytes
        // are flushed and the file is closed before AddFile() reads it.
        std::ofstream(file, std::ios::binary) << bytes;
        messages.Expect(1451);
        AddFile(file);
        EXPECT_TRUE(PcItems().isEmpty());
    }
}

// Sets of one deep folder differ at the end of their paths: the tree cuts
// them in the middle, tells the whole path as tool tip and scrolls when the
// bar is narrow.
TEST_F(SetsTest, LongPathsKeepTheirFileNamesInSightAndTheWholePathAsToolTip)
{
    const fs::path deep = folder() / "Umspannwerk Nord" / "Schaltanlage 20 kV" / "Abgaenge";
    fs::create_directories(deep);
    for (const char* name : {"Feld 1.zek", "Feld 2.zek"}) {
        const fs::path set = deep / name;
        EXPECT_EQ(vlk::WriteParameterFile(set, Block(3)), vlk::ParameterFileWrite::Ok);
        AddFile(set);
    }
    vlk::CMultiTree& tree = frame().workspace_bar().tree();
    EXPECT_EQ(tree.textElideMode(), Qt::ElideMiddle);
    const QModelIndex first = frame().workspace_bar().FindPcFile(Q(deep / "Feld 1.zek"))->index();
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString(), Q(deep / "Feld 1.zek"));
    // The width of 120 is far less than the long paths need. The event loop then runs once so that
    // the pending layout can update the range of the scroll bar before it is read.
    tree.resize(120, 300);
    QTest::qWait(0);
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

TEST_F(SetsTest, TheSameFileTwiceIsRefusedAlsoUnderAnotherSpelling)
{
    const fs::path file = Write("a.zek", Block(3));
    ASSERT_TRUE(AddFile(file));
    messages.Expect(57364);
    AddFile(file);
    // The link has a different path but leads to the same file, so comparing the path texts would
    // not be enough to find the duplicate.
    fs::create_symlink(file, folder() / "link.zek");
    messages.Expect(57364);
    AddFile(folder() / "link.zek");
    EXPECT_EQ(PcItems(), QStringList{Q(file)});
}

TEST_F(SetsTest, NewSetsAreNumberedAndTheCountGoesOnAfterTheBranchIsRemoved)
{
    ASSERT_TRUE(frame().Execute(kNewSet));
    ASSERT_TRUE(frame().Execute(kMenuNewSet));
    EXPECT_EQ(PcItems(), (QStringList{"Neue Parameter 1", "Neue Parameter 2"}));
    EXPECT_TRUE(Enabled(kRemovePcBranch));
    // Neither new set has been opened, so no question about open sets is announced here;
    // TheBranchStaysWhileAnOpenSetIsKept covers the removal that asks. The counter must survive
    // the removal: after 1 and 2 the next set is 3, although the tree is empty again.
    ASSERT_TRUE(frame().Execute(kMenuRemoveTree));
    EXPECT_EQ(frame().workspace_bar().FindItemByData(ItemData::PcRoot), nullptr);
    EXPECT_FALSE(Enabled(kRemovePcBranch));
    ASSERT_TRUE(frame().Execute(kNewSet));
    EXPECT_EQ(PcItems(), QStringList{"Neue Parameter 3"});
}

TEST_F(SetsTest, ANewSetAsksForItsHardwareTypeAndStartsAsItsDefaults)
{
    frame().Execute(kNewSet);
    // Creating the set asks nothing; the hardware type is asked when it is first opened. Rejecting
    // the dialog opens no window but leaves the item in the tree, so the same item can be opened
    // again below.
    dialogs.Expect([](QDialog& d) { d.reject(); });
    Open("Neue Parameter 1");
    EXPECT_TRUE(frame().mdi_area().subWindowList().isEmpty());

    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Hardware Typ ");
        // The dialog proposes button 1106. Clicking 1104 instead must give type 3, which the
        // comparison with the defaults of that type proves further down.
        EXPECT_TRUE(vlk::FindControl<QRadioButton>(&d, 1106)->isChecked());
        // isVisibleTo() tells whether the control would be shown along with its dialog, so the
        // result does not depend on the dialog itself being on the screen yet.
        EXPECT_FALSE(vlk::FindControl<QRadioButton>(&d, 1105)->isVisibleTo(&d));
        vlk::FindControl<QRadioButton>(&d, 1104)->click();
        vlk::FindControl<QPushButton>(&d, 1)->click();
    });
    Open("Neue Parameter 1");
    vlk::dt_parameter defaults;
    vlk::SetDefaultParameters(defaults, 3);
    EXPECT_EQ(ActiveSet().parameters(), defaults);
    EXPECT_EQ(ActiveSet().title(), "Neue Parameter 1  ZEK");
    EXPECT_FALSE(ActiveSet().IsChanged());
    EXPECT_TRUE(vlk::FindControl<QWidget>(&ActiveView(), 1108)->isVisibleTo(&ActiveView()));
    EXPECT_FALSE(vlk::FindControl<QWidget>(&ActiveView(), 1109)->isVisibleTo(&ActiveView()));

    // No dialog answer is queued this time, since the set has had its type since the previous
    // opening.
    Open("Neue Parameter 1");  // a second double-click brings the same document forward
    EXPECT_EQ(frame().mdi_area().subWindowList().size(), 1);
}

TEST_F(SetsTest, TheIGrRowsAreGreyWhileTheStageMayNotBeChanged)
{
    const fs::path file = Write("a.zek", Block(1));
    AddFile(file);
    Open(Q(file));
    const QAbstractItemModel& m = *ActiveView().list().model();
    for (int row = 0; row < m.rowCount(); ++row) {
        // The row is identified by the number the model gives it, not by its position in the
        // table. Only numbers 4 and 5 are to be grey.
        const int number = m.index(row, 0).data(CParameterTableModel::kRowNumberRole).toInt();
        const bool grey = number == 4 || number == 5;
        // A missing background converts to a default QColor, so the rows that are not grey compare
        // equal to QColor() without needing a value of their own.
        EXPECT_EQ(m.index(row, 0).data(Qt::BackgroundRole).value<QColor>(), grey ? QColor(193, 193, 193) : QColor())
            << number;
    }
    // The edit is marked before the permission changes, because changing it rebuilds the view and
    // that must not reset the mark. The model reference taken above is used again afterwards, so
    // the test also relies on the list keeping the same model object.
    ActiveSet().MarkChanged(true);
    frame().SetIGrPermission(true);
    for (int row = 0; row < m.rowCount(); ++row)
        EXPECT_FALSE(m.index(row, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(ActiveSet().IsChanged()) << "the rebuilt view keeps the pending edit";
    EXPECT_TRUE(Enabled(cmd::kPcSave));
}

TEST_F(SetsTest, SavingANewSetOffersTheParameterDirectoryAndNamesTheSetAfterTheFile)
{
    frame().Execute(kNewSet);
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 1)->click(); });
    Open("Neue Parameter 1");
    const fs::path target = folder() / "neu.zek";
    choices.Expect({Q(target)});
    ASSERT_TRUE(frame().Execute(kMenuPcSave));
    // The choice that was asked last shows what the dialog was offered: a set without a file
    // starts in the parameter directory under a general name.
    EXPECT_EQ(choices.asked().back().folder, Q(folder()));
    EXPECT_EQ(choices.asked().back().file_name, "parameter");
    EXPECT_EQ(choices.asked().back().default_suffix, "zek");
    EXPECT_EQ(fs::file_size(target), 28u);
    // Saving turns the new set into a file set: its tree item, its window title and the first
    // recent file all take the path of the file.
    EXPECT_EQ(PcItems(), QStringList{Q(target)});
    EXPECT_EQ(ActiveSet().title(), Q(target));
    EXPECT_EQ(frame().Action(kRecentFile1)->text(), "&1 " + Q(target));

    // Saved again, it is offered under its own name.
    choices.Expect({});
    frame().Execute(kPcSave);
    EXPECT_EQ(choices.asked().back().folder + "/" + choices.asked().back().file_name, Q(target));
}

TEST_F(SetsTest, AChangedSetAsksBeforeItClosesAndCancelOrAFailedSaveKeepsIt)
{
    const fs::path file = Write("a.zek", Block(3));
    AddFile(file);
    Open(Q(file));
    ActiveSet().MarkChanged(true);
    QMdiSubWindow* child = ActiveChild();

    // Rejecting the question cancels the closing, which close() reports by returning false.
    dialogs.Expect([](QDialog& d) { d.reject(); });
    EXPECT_FALSE(child->close());

    // Below a regular file nothing can be written, whoever runs the test.
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 1)->click(); });
    choices.Expect({Q(file / "anders.zek")});
    messages.Expect(57372);
    EXPECT_FALSE(child->close());
    EXPECT_TRUE(ActiveSet().IsChanged());

    // Button 2 closes without saving. The set must also leave the list of open sets, not just lose
    // its window.
    dialogs.Expect([](QDialog& d) { vlk::FindControl<QPushButton>(&d, 2)->click(); });
    EXPECT_TRUE(child->close());
    EXPECT_FALSE(app->state().open_sets.AnyOfKind(DocKind::PcSet));
}

TEST_F(SetsTest, ClosingThePcSetsAsksForEachChangedOneAndCancelKeepsIt)
{
    const fs::path a = Write("a.zek", Block(3));
    const fs::path b = Write("b.zek", Block(1));
    const fs::path c = Write("c.zek", Block(1));
    for (const fs::path& f : {a, b, c}) {
        AddFile(f);
        Open(Q(f));
    }
    // Only a and b are changed, so two questions are expected for three open sets; c closes
    // without one.
    app->state().open_sets.Find(DocKind::PcSet, Q(a))->MarkChanged(true);
    app->state().open_sets.Find(DocKind::PcSet, Q(b))->MarkChanged(true);
    // The first question is about a and the second about b. Cancel keeps only the set it was asked
    // for and does not stop the round: b is still asked about and closed, and the command still
    // returns true.
    messages.Expect(57361, vlk::MessageAnswer::Cancel);
    messages.Expect(57361, vlk::MessageAnswer::No);
    ASSERT_TRUE(frame().Execute(kMenuPcClose));
    EXPECT_TRUE(messages.shown().at(0).text.contains(Q(a)));
    const auto& open = app->state().open_sets.records();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].name, Q(a));
}

TEST_F(SetsTest, TheBranchStaysWhileAnOpenSetIsKept)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    Open(Q(a));
    // Removing the branch while a set is open asks first whether to do so at all. No ends it
    // there, before anything is closed.
    messages.Expect(57370, vlk::MessageAnswer::No);
    frame().Execute(kRemovePcBranch);
    EXPECT_EQ(PcItems().size(), 1);

    app->state().open_sets.Find(DocKind::PcSet, Q(a))->MarkChanged(true);
    // Two questions follow each other now: Yes agrees to the removal, then the changed set asks
    // for itself. Cancel at the second one keeps the whole branch; only Yes followed by No, as in
    // the last round, empties it.
    messages.Expect(57370, vlk::MessageAnswer::Yes);
    messages.Expect(57361, vlk::MessageAnswer::Cancel);
    frame().Execute(kRemovePcBranch);
    EXPECT_EQ(PcItems().size(), 1);

    messages.Expect(57370, vlk::MessageAnswer::Yes);
    messages.Expect(57361, vlk::MessageAnswer::No);
    frame().Execute(kRemovePcBranch);
    EXPECT_TRUE(PcItems().isEmpty());
}

TEST_F(SetsTest, ASetIsNotSavedUnderTheNameOfAnotherOpenSet)
{
    const fs::path a = Write("a.zek", Block(3));
    const fs::path b = Write("b.zek", Block(1));
    AddFile(a);
    AddFile(b);
    Open(Q(a));
    Open(Q(b));
    // The same file is reached in three ways: by its plain path, through a linked directory and
    // with an extra "." component. Joining paths does not normalise them, so the three texts
    // really differ.
    fs::create_directory_symlink(a.parent_path(), env.root() / "link");
    for (const fs::path& spelling : {a, env.root() / "link" / "a.zek", a.parent_path() / "." / "a.zek"}) {
        SCOPED_TRACE(spelling.string());
        choices.Expect({Q(spelling)});
        // The refusal must leave the active set under its old name, so each round starts again
        // from b.
        messages.Expect(57371);
        frame().Execute(kPcSave);
        EXPECT_EQ(ActiveSet().set_name(), Q(b));
    }
    vlk::dt_parameter read;
    ASSERT_EQ(vlk::ReadParameterFile(a, read), vlk::ParameterFileRead::Ok);
    // Set a is of type 3 and b of type 1, so a file overwritten by one of the attempts would now
    // read as type 1.
    EXPECT_EQ(read.hardware_type, 3);
}

// The list grows with its window, and the window never gets smaller than it
// first was.
TEST_F(SetsTest, TheListFollowsItsWindowWhichKeepsItsFirstSizeAsTheSmallest)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    Open(Q(a));
    QMdiSubWindow* child = ActiveChild();
    QTableView& list = ActiveView().list();
    const QSize first = child->size();
    const QRect before = list.geometry();
    // The list must take over the whole growth of 100 by 50 and keep its top left corner, so the
    // controls around it do not eat into the gain.
    child->resize(first + QSize(100, 50));
    EXPECT_EQ(list.geometry().topLeft(), before.topLeft());
    EXPECT_EQ(list.geometry().size(), before.size() + QSize(100, 50));
    // This asks for 60 by 40 less than the first size; the minimum size stops the window exactly
    // at the first one.
    child->resize(first - QSize(60, 40));
    EXPECT_EQ(child->size(), first);
}

TEST_F(SetsTest, TheTrippingCurveOfASetIsShownAndSavedAsPdf)
{
    vlk::dt_parameter set = Block(3);
    set.block[1] = 2;  // very inverse
    const fs::path a = Write("a.zek", set);
    AddFile(a);
    // The command depends on an open set: with the file merely in the tree there is no curve to
    // show.
    EXPECT_FALSE(Enabled(kCurve));
    Open(Q(a));
    ASSERT_TRUE(frame().Execute(kCurve));
    auto* curve = qobject_cast<CCurveWindow*>(frame().mdi_area().currentSubWindow());
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->windowTitle().startsWith("Auslösekennlinie: " + Q(a)));

    const fs::path pdf = env.root() / "kurve.pdf";
    choices.Expect({Q(pdf)});
    // The action is found by its object name, which is the number of its text.
    curve->findChild<QAction*>(QString::number(vlk::zek_text::kCurvePdf))->trigger();
    ASSERT_TRUE(fs::exists(pdf));
    // The dash sends the extracted text to standard output. The check works only while the labels
    // are drawn as text in the PDF and not as shapes.
    const auto text = testsupport::Run({"pdftotext", pdf.string(), "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* expected : {"Phasenstufen", "VERY_INVERSE", "Erdstufen", "Ie>", "Strom [A]", "Zeit [s]"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    // Which set, when, and its settings beside the plot.
    const QLocale german(QLocale::German);
    const QDate today = QDate::currentDate();
    for (const QString& expected : {Q(a), german.monthName(today.month()), QString::number(today.year()),
                                    QString("Kennlinie: VERY_INVERSE"), QString("Faktor I>: 1.50 x Is")})
        EXPECT_NE(text.out.find(expected.toStdString()), std::string::npos) << expected.toStdString() << "\n"
                                                                            << text.out;

    // The curve window goes with its set.
    frame().mdi_area().setActiveSubWindow(frame().mdi_area().subWindowList().front());
    ASSERT_TRUE(frame().mdi_area().subWindowList().front()->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame().mdi_area().subWindowList().isEmpty(); }, 5000));
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // The counter only watches: it neither owns the widget nor changes it. Qt drops the filter by
    // itself when either object is destroyed.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
};

// Tiling arranges the children inside the area; the frame keeps its size
// however many there are.
TEST_F(SetsTest, TileKeepsTheChildrenInsideTheAreaAndTheFrameItsSize)
{
    frame().resize(900, 600);
    for (int i = 0; i < 6; ++i) {
        const fs::path set = Write("feld-" + std::to_string(i) + ".zek", Block(3));
        AddFile(set);
        Open(Q(set));
    }
    // Lets the pending layout settle before the size is taken; otherwise a late change from
    // opening the children could be mistaken for one made by tiling.
    QTest::qWait(0);
    const QSize before = frame().size();
    ASSERT_TRUE(frame().Execute(kWindowTile));
    QTest::qWait(0);
    EXPECT_EQ(frame().size(), before);
    // The geometry of a child is relative to the viewport of the area, so the viewport's own
    // rectangle is the one to compare with.
    const QRect area = frame().mdi_area().viewport()->rect();
    for (QMdiSubWindow* child : frame().mdi_area().subWindowList())
        EXPECT_TRUE(area.contains(child->geometry())) << child->windowTitle().toStdString();
}

// A FIFO or a device chosen as a PC file is no parameter file, and a file
// that cannot be opened is told with its reason; neither joins the tree.
TEST_F(SetsTest, AChosenFileThatIsNoRegularFileOrCannotBeOpenedIsTold)
{
    // Opening a FIFO for reading normally blocks until a writer appears, and this one has none.
    // The kind of file must therefore be recognised before a blocking open, or the test would hang
    // here.
    const fs::path fifo = folder() / "fifo.zek";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        std::uint32_t message;
    };
    const Case cases[] = {
        {fifo, 1451},
        {"/dev/null", 1451},
        {folder() / "fehlt.zek", vlk::zek_text::kCannotOpenFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messages.Expect(c.message);
        AddFile(c.path);
        EXPECT_TRUE(PcItems().isEmpty());
    }
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_TRUE(messages.shown().back().text.contains("fehlt.zek")) << messages.shown().back().text.toStdString();
}

// During its dialog and after it, accepted or cancelled, the edited row is
// shown selected, wherever the focus is.
TEST_F(SetsTest, TheEditedRowStaysSelectedAfterItsDialog)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    Open(Q(a));
    CViewParameter& view = ActiveView();
    QAbstractItemModel& rows = *view.list().model();
    // The row of the I> factor is found by its user role value 2; -1 means it is not in the table,
    // which the assertion below catches before the row is used.
    int factor_row = -1;
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.index(row, 0).data(Qt::UserRole).toInt() == 2)
            factor_row = row;
    ASSERT_GE(factor_row, 0);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        // The dialog and the tree take the focus in each round, so the frame is activated and the
        // list focused again before the next one.
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        view.list().setFocus();
        view.list().selectRow(factor_row);
        // This runs while the dialog is open, inside the activated signal emitted below. The
        // references it captures are therefore still alive, and when the signal returns the dialog
        // has already been closed.
        dialogs.Expect([&, accept](QDialog& d) {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            vlk::FindControl<QLineEdit>(&d, 1099)->setFocus();
            EXPECT_TRUE(view.list().IsHighlighted(rows.index(factor_row, 0)));
            vlk::FindControl<QLineEdit>(&d, 1099)->setText("2");
            if (accept)
                vlk::FindControl<QPushButton>(&d, 1054)->click();
            else
                d.reject();
        });
        emit view.list().activated(rows.index(factor_row, 0));
        EXPECT_EQ(view.list().currentIndex().row(), factor_row);
        EXPECT_EQ(view.list().selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(view.list().selectionModel()->isRowSelected(factor_row));
        // Moves the focus away from the list, as the highlight must not depend on the list having
        // it.
        frame().workspace_bar().tree().setFocus();
        EXPECT_TRUE(view.list().IsHighlighted(rows.index(factor_row, 0)));
    }
    // The mark comes from the accepted round; cancelling in the second one must not take it back.
    EXPECT_TRUE(ActiveSet().IsChanged());
}

TEST_F(SetsTest, TheCurveFollowsEveryEditOfItsSetAndReportsAPdfItCannotWrite)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    Open(Q(a));
    CViewParameter& view = ActiveView();
    ASSERT_TRUE(frame().Execute(kCurve));
    auto* curve = qobject_cast<CCurveWindow*>(frame().mdi_area().currentSubWindow());
    ASSERT_NE(curve, nullptr);
    PaintCounter counter(curve->view());
    QAbstractItemModel& rows = *view.list().model();
    // Block() already holds 1.5 x Is, so the first round accepts the value the set has, written
    // with a decimal comma. Even that must repaint the curve; the second round really changes the
    // factor to 2.
    for (const char* factor : {"1,5", "2"}) {
        SCOPED_TRACE(factor);
        // Paints still pending from opening the window or from the previous round are handled
        // first. Only then is the counter reset, so what it counts afterwards comes from the edit.
        QTest::qWait(0);
        counter.paints = 0;
        dialogs.Expect([factor](QDialog& d) {
            vlk::FindControl<QLineEdit>(&d, 1099)->setText(factor);
            vlk::FindControl<QPushButton>(&d, 1054)->click();
        });
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.index(row, 0).data(Qt::UserRole).toInt() == 2) {
                view.list().setCurrentIndex(rows.index(row, 0));
                emit view.list().activated(rows.index(row, 0));
            }
        }
        // Qt handles repaints through the event loop, so the paint may come only after the dialog
        // has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
    }

    // The directory in between does not exist, so the file cannot be created and the failure must
    // be told.
    const fs::path nowhere = env.root() / "fehlt" / "kurve.pdf";
    choices.Expect({Q(nowhere)});
    messages.Expect(vlk::zek_text::kFileNotSaved);
    curve->findChild<QAction*>(QString::number(vlk::zek_text::kCurvePdf))->trigger();
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(SetsTest, PrintingTheViewHandsTheDriverItsRowsAndProposesTheExportFile)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    Open(Q(a));
    // The capture has to exist before the print command runs, so that it receives the job.
    CapturedPrints prints;
    ASSERT_TRUE(frame().Execute(kPrint));
    ASSERT_EQ(prints.jobs.size(), 1u);
    const PrintRows& rows = prints.jobs[0].rows;
    ASSERT_EQ(rows.size(), 9u);  // the titles and the eight rows of type 3
    const dt_print_data& titles = rows.front();
    EXPECT_EQ(titles.row_kind, 4);
    EXPECT_EQ(titles.column_count, 3);
    EXPECT_EQ(titles.title, a.string());
    EXPECT_EQ(titles.second_heading, a.string() + "  ZEK");
    EXPECT_EQ(titles.column_texts[2], "Anregewert");
    // The captured columns are joined with tabs and line ends into the form Rows() has, so the
    // printout can be compared with the view as one text. The title row is left out, as Rows()
    // holds only the data rows.
    std::string printed;
    for (auto it = std::next(rows.begin()); it != rows.end(); ++it) {
        EXPECT_EQ(it->row_kind, 0);
        printed += it->column_texts[0] + "\t" + it->column_texts[1] + "\t" + it->column_texts[2] + "\n";
    }
    EXPECT_EQ(printed, Rows());
    EXPECT_EQ(prints.jobs[0].export_data.export_directory, folder().string());
    EXPECT_EQ(prints.jobs[0].export_data.export_file_name, "ZEK_DATEI.TXT");
}

TEST_F(SetsTest, TheTableIsSavedAsCommaSeparatedValues)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    Open(Q(a));
    const fs::path csv = folder() / "a.csv";
    choices.Expect({Q(csv)});
    ASSERT_TRUE(frame().Execute(kCsvExport));
    EXPECT_EQ(choices.asked().back().default_suffix, "csv");
    // The tool prints the same set as CSV, and the exported file must equal its output byte for
    // byte.
    const auto shown = testsupport::Run({(testsupport::BuildBin() / "zekctl").string(), "show", a.string(), "--csv"});
    EXPECT_EQ(testsupport::ReadFile(csv), shown.out);
}

TEST_F(SetsTest, TwoSetsAreComparedWithTheirDifferingRowsMarked)
{
    vlk::dt_parameter other = Block(3);
    other.block[3] = 40;  // another tI>
    const fs::path a = Write("a.zek", Block(3));
    const fs::path b = Write("b.zek", other);
    AddFile(a);
    AddFile(b);
    frame().Execute(kNewSet);  // a new set has no block until it is opened
    QStandardItem* first = frame().workspace_bar().FindItemByText(Q(a));
    // Three sets are in the tree, but the set itself and the new one without a block drop out,
    // which leaves b as the only partner.
    const auto candidates = frame().sets().CompareCandidates(*first);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0]->text(), Q(b));

    frame().sets().Compare(*first, *candidates[0]);
    auto* window = qobject_cast<CCompareWindow*>(frame().mdi_area().currentSubWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Vergleich: " + Q(a) + " / " + Q(b));
    const CCompareTableModel& table = window->table();
    EXPECT_EQ(table.DifferingRows(), 1);
    EXPECT_EQ(table.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), Q(b));
    // A heading too long for its column keeps its end: the file name.
    QHeaderView& header = *window->findChild<QTableView*>()->horizontalHeader();
    // The heading depends on the current width of its column. At 90 pixels the front of the path
    // is cut and replaced by an ellipsis, and the result must still fit; at 2000 the whole path
    // comes back.
    header.resizeSection(1, 90);
    const QString shown = table.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(shown.endsWith("a.zek")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(header.fontMetrics().horizontalAdvance(shown), 90);
    header.resizeSection(1, 2000);
    EXPECT_EQ(table.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), Q(a));
    // The relay's set is named by its relay, not like the first column.
    frame().workspace_bar().AddRelayBranch(3);
    const QStandardItem* relay = frame().workspace_bar().FindItemByData(ItemData::RelayParameters);
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(CSetCommands::CompareName(*relay), "ZEK Parameter");
    EXPECT_NE(CSetCommands::CompareName(*relay), table.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int row = 0; row < table.rowCount(); ++row) {
        // The changed time must be the only marked row: its flag, its name and its background have
        // to agree in every row, and an equal row has no background value at all.
        const bool differs = table.index(row, 0).data(Qt::UserRole).toBool();
        EXPECT_EQ(differs, table.index(row, 0).data().toString() == "Zeit tI>") << row;
        EXPECT_EQ(table.index(row, 0).data(Qt::BackgroundRole).isValid(), differs);
    }
}

TEST_F(SetsTest, AFileNamedAtStartOpensAsAPcSet)
{
    const fs::path a = Write("a.zek", Block(3));
    // The same file is named twice but must give one item and one window. Unlike a second
    // AddFile(), the repetition announces no message here.
    app->OpenFiles({Q(a), Q(a)});
    EXPECT_EQ(PcItems(), QStringList{Q(a)});
    EXPECT_TRUE(app->state().open_sets.IsOpen(DocKind::PcSet, Q(a)));
    EXPECT_EQ(frame().mdi_area().subWindowList().size(), 1);
}

TEST_F(SetsTest, ARecentFileIsAddedAgainFromTheFileMenuAndLeavesItWhenGone)
{
    const fs::path a = Write("a.zek", Block(3));
    AddFile(a);
    EXPECT_TRUE(frame().Action(kRecentFile1)->isVisible());
    EXPECT_FALSE(frame().Action(kRecentFile2)->isVisible());
    // The file was added but never opened, so the branch goes without a question. The recent entry
    // outlives it and brings the file back without a file dialog.
    frame().Execute(kRemovePcBranch);
    ASSERT_TRUE(frame().Execute(kRecentFile1));
    EXPECT_EQ(PcItems(), QStringList{Q(a)});

    frame().Execute(kRemovePcBranch);
    fs::remove(a);
    messages.Expect(vlk::zek_text::kRecentFileGone);
    // The command counts as handled although the file is gone. It tells so, adds nothing to the
    // tree and drops the entry from the menu.
    ASSERT_TRUE(frame().Execute(kRecentFile1));
    EXPECT_TRUE(PcItems().isEmpty());
    EXPECT_FALSE(frame().Action(kRecentFile1)->isVisible());
}

}  // namespace
}  // namespace zek::test
