// What the print driver puts on paper: PDF files printed from the dialog,
// from the page setup and from the preview, read back with pdftotext; the
// layout and the painting on an image.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <regex>

#include "lang/pagewright_texts.h"
#include "model/para_calc.h"
#include "model/parameter_block.h"
#include "model/view_rows.h"
#include "pagewright/preview_frame.h"
#include "pagewright/print_config_dlg.h"
#include "pagewright/print_job.h"
#include "pagewright/print_list_dlg.h"
#include "print_test_support.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "ui/control_id.h"

namespace {

using namespace vlk::pagewright_text;
using pwtest::Row;
using pwtest::TitleRow;
using vlk::FindControl;

// Each test gets its own instance, so the temporary directory and the queues of expected answers
// start afresh. A test queues the answers first and then clicks, because the dialogs, the printer
// choice and the file choice all come up during the click. When the click returns the output is
// finished and can be read back at once.
class PrintOutputTest : public ::testing::Test {
protected:
    // The members below are constructed before this body runs, so the answer queues are already in
    // place when the application and the resources are set up here.
    PrintOutputTest()
    {
        testsupport::QtApp();
        // The tests compare literal texts such as "&Print..." and "Zoom &In", so they run with no
        // text pack in use.
        vlk::PagewrightResources().UsePack(nullptr);
    }

    // Only forms a path and creates nothing, so a test may count the directory's entries to prove
    // that nothing was printed.
    std::filesystem::path Pdf(const std::string& name) const { return dir.path() / name; }
    // The control is dereferenced without a check, so the id must exist in the dialog. In the
    // print list dialog 1006 prints, 1007 opens the preview and 1009 opens the page setup; a
    // disabled button would ignore the click.
    static void Click(const QWidget& dialog, std::uint32_t id) { FindControl<QPushButton>(&dialog, id)->click(); }

    // Members are destroyed in reverse order: the answer queues go first, then the directory, and
    // the environment last.
    testsupport::TestEnvironment env;
    testsupport::TempDir dir;
    testsupport::ExpectedMessages messages;
    testsupport::DialogDriver dialogs;
    pwtest::FileAnswers files;
    pwtest::PrinterAnswers printers;
};

// The pattern may match anywhere in the text, it is not tied to a whole line. Dots and parentheses
// meant literally need a backslash, and " +" takes up the run of blanks that pdftotext puts
// between columns.
bool HasLine(const std::string& text, const std::string& pattern)
{
    return std::regex_search(text, std::regex(pattern));
}

// Every page carries its number, the headings and the captions; every row
// is printed once, in order.
TEST_F(PrintOutputTest, APdfFromThePrintDialogHasEveryPageHeadingAndRow)
{
    constexpr int kRows = 150;
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(kRows), pwtest::Setup());
    printers.Expect(pwtest::PrintToPdf(Pdf("all.pdf")));
    Click(dialog, 1006);

    const std::string text = pwtest::PdfText(Pdf("all.pdf"));
    const int pages = pwtest::PdfPageCount(Pdf("all.pdf"));
    // With a single page the loop below would not show that headings and captions are repeated.
    ASSERT_GE(pages, 2);
    std::size_t from = 0;
    for (int page = 1; page <= pages; ++page) {
        // Pages end in form feeds, so the text from the running offset up to the next feed is one
        // sheet; the offset then steps over the feed.
        const std::size_t end = text.find('\f', from);
        const std::string sheet = text.substr(from, end - from);
        from = end + 1;
        SCOPED_TRACE(page);
        // The page number stands on the same line as the first header line, so one pattern checks
        // both and the total as well.
        EXPECT_TRUE(HasLine(sheet, "VLK- App. PC-Software +Page " + std::to_string(page) + " of " +
                                       std::to_string(pages)));
        EXPECT_TRUE(HasLine(sheet, "Abgang 3"));
        EXPECT_TRUE(HasLine(sheet, "Parameter +Wert +Anregewert"));
        EXPECT_TRUE(HasLine(sheet, "Markierte Parameter"));
        EXPECT_TRUE(HasLine(sheet, "Printdriver Version: 1\\.0\\.0\\.0, Copyright \\(C\\) 2026 VLK"));
    }
    // Offset just behind the last row found. Each search starts there, so a row printed before its
    // predecessor is not found and the test fails.
    std::size_t last = 0;
    for (int n = 1; n <= kRows; ++n) {
        std::smatch match;
        // The match keeps iterators into the searched string, so the remainder needs a named
        // variable that outlives the search. The blank required after the number keeps "Zeile 1"
        // from matching "Zeile 10".
        const std::string rest = text.substr(last);
        ASSERT_TRUE(std::regex_search(rest, match, std::regex("Zeile " + std::to_string(n) + " +" +
                                                              std::to_string(n) + "\\.00 +x")))
            << n;
        // The match position counts from the start of the remainder, so it is added to the offset
        // rather than replacing it.
        last += static_cast<std::size_t>(match.position(0) + match.length(0));
    }
}

// Builds a data row (kind 0) with three column texts; the trip view has two columns and leaves the
// third one empty.
dt_print_data ViewRow(std::string a, std::string b, std::string c = {})
{
    return Row(0, {std::move(a), std::move(b), std::move(c)});
}

// A parameter view and a trip view as the main program hands them over.
TEST_F(PrintOutputTest, TheViewsOfTheMainProgramPrintEveryRowAndTheTripSeparatorAsABand)
{
    const vlk::CParaCalc calc;
    vlk::dt_parameter block;
    vlk::SetDefaultParameters(block, vlk::hardware::kZek11Earth);
    std::list<dt_print_data> parameters = {
        TitleRow({"Parameter", "Wert", "Anregewert"}, "relais.zek", "relais.zek  ZEK")};
    // The cell texts to be found on paper: the first two columns of each parameter row, but only
    // the first column of the trip rows.
    std::vector<std::string> expected;
    for (int row : vlk::ParameterViewRows(block.hardware_type)) {
        parameters.push_back(ViewRow(vlk::ParameterViewCell(calc, block, row, 0),
                                     vlk::ParameterViewCell(calc, block, row, 1),
                                     vlk::ParameterViewCell(calc, block, row, 2)));
        expected.push_back(parameters.back().column_texts[0]);
        expected.push_back(parameters.back().column_texts[1]);
    }
    const vlk::TripValueRecord trip = {0x20, 0x03, 0x18, 0x03, 0x30, 0x03, 0x40, 0x00, 0x05, 0x00};
    std::list<dt_print_data> trips = {TitleRow({"Parameter", "Wert"}, "Ausloesewerte", "Ausloesewerte")};
    for (int row : vlk::TripViewRows(vlk::hardware::kZek11)) {
        trips.push_back(ViewRow(vlk::TripViewCell(calc, trip, row, 0, 7), vlk::TripViewCell(calc, trip, row, 1, 7)));
        // The separator row is handed to the printer like the others but is not expected as text,
        // since it is to come out as a band.
        if (row != vlk::kTripSeparator)
            expected.push_back(trips.back().column_texts[0]);
    }
    ASSERT_EQ(trips.size(), 9u);  // the title row and eight rows, the separator among them

    // The pairs hold pointers, so both lists go through the same printing steps without being
    // copied into the pairs.
    for (const auto& [rows, file] : {std::pair{&parameters, "parameters.pdf"}, std::pair{&trips, "trips.pdf"}}) {
        vlk::CPrintListDlg dialog(*rows, pwtest::Setup());
        printers.Expect(pwtest::PrintToPdf(Pdf(file)));
        Click(dialog, 1006);
    }
    // pdftotext -layout sets the columns apart with blanks of its own.
    auto single_blanks = [](std::string text) { return std::regex_replace(text, std::regex(" +"), " "); };
    // The cells are reduced to single blanks in the same way before the search, so a cell that
    // itself contains several blanks in a row still matches.
    const std::string text =
        single_blanks(pwtest::PdfText(Pdf("parameters.pdf")) + pwtest::PdfText(Pdf("trips.pdf")));
    EXPECT_TRUE(HasLine(text, "Parameter Wert Anregewert"));
    EXPECT_TRUE(HasLine(text, "Page 1 of 1"));
    EXPECT_TRUE(HasLine(text, "Ausloesewerte"));
    for (const std::string& cell : expected)
        EXPECT_NE(text.find(single_blanks(cell)), std::string::npos) << cell;
    // The separator's dashes must not reach the paper as text.
    EXPECT_EQ(text.find("--------"), std::string::npos);
}

TEST_F(PrintOutputTest, ThePreviewShowsThePagesAndPrintsWithItsSetup)
{
    vlk::CPrintConfig config = vlk::DefaultPrintConfig(vlk::PagewrightResources());
    config.page_header = "Kopf der Vorschau\r\n";
    // Stored under "ZEK", the settings name that Setup() uses by default, and before the dialog is
    // built, so that the preview picks this header up.
    ASSERT_EQ(vlk::SavePrintConfig("ZEK", config), vlk::RegStatus::Ok);
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(150), pwtest::Setup());
    Click(dialog, 1007);
    vlk::CMyFrameWnd* frame = dialog.preview();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Print Preview - ZEK");
    EXPECT_EQ(frame->windowModality(), Qt::ApplicationModal);
    // The pages are not counted on as soon as the window is visible, so the test waits up to 20
    // seconds for the first of them before it takes the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->view()->pageCount() > 0; }, 20000));
    const int pages = frame->view()->pageCount();
    EXPECT_GE(pages, 2);

    printers.Expect(pwtest::PrintToPdf(Pdf("preview.pdf")));
    // The frame's actions carry their command number as object name, which is how they are found
    // here and in the next test.
    auto* print = frame->findChild<QAction*>("57607");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), "&Print...");
    EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
    print->trigger();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(pwtest::PdfPageCount(Pdf("preview.pdf")), pages);
    EXPECT_TRUE(HasLine(pwtest::PdfText(Pdf("preview.pdf")), "Kopf der Vorschau +Page 1 of " + std::to_string(pages)));
    // The frame is deleted later, through a posted event. No event loop runs here to deliver it,
    // so the test does so itself; only then does the dialog report no preview.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.preview(), nullptr);
}

// Zoom, fit and the page commands, as in every preview; Escape closes it.
TEST_F(PrintOutputTest, ThePreviewZoomsFitsGoesFromPageToPageAndClosesWithEscape)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(250), pwtest::Setup());
    Click(dialog, 1007);
    vlk::CMyFrameWnd* frame = dialog.preview();
    ASSERT_NE(frame, nullptr);
    vlk::CViewPrintPreview& view = *frame->view();
    // Three pages are the least that give a page which is neither first nor last, so Next and
    // Previous can be told apart from Last and First.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.pageCount() >= 3; }, 20000));
    // Looks up an action by its number. It uses EXPECT because the ASSERT macros need a function
    // returning void; the loop below therefore asserts on the result for each id before later code
    // relies on it.
    const auto command = [&](std::uint32_t id) {
        auto* action = frame->findChild<QAction*>(QString::number(id));
        EXPECT_NE(action, nullptr) << id;
        return action;
    };
    using namespace vlk::pagewright_text;
    QStringList texts;
    for (const std::uint32_t id : {kPreviewZoomIn, kPreviewZoomOut, kPreviewFitWidth, kPreviewFitPage, kPreviewFirst,
                                   kPreviewPrevious, kPreviewNext, kPreviewLast, kPreviewClose}) {
        QAction* action = command(id);
        ASSERT_NE(action, nullptr);
        // Qt shows what follows a tab in a menu text as the shortcut, so the action's text has to
        // be the label alone.
        EXPECT_FALSE(action->text().contains('\t'));
        texts << action->text();
    }
    EXPECT_EQ(texts.front(), "Zoom &In");
    for (const std::uint32_t id : {kPreviewZoomIn, kPreviewFitWidth, kPreviewFitPage, kPreviewLast})
        EXPECT_FALSE(command(id)->icon().pixmap(24).isNull()) << id;

    EXPECT_EQ(view.currentPage(), 1);
    // The commands follow the position: Previous is off on the first page and Next is off on the
    // last.
    EXPECT_FALSE(command(kPreviewPrevious)->isEnabled());
    command(kPreviewNext)->trigger();
    EXPECT_EQ(view.currentPage(), 2);
    EXPECT_TRUE(command(kPreviewPrevious)->isEnabled());
    command(kPreviewLast)->trigger();
    EXPECT_EQ(view.currentPage(), view.pageCount());
    EXPECT_FALSE(command(kPreviewNext)->isEnabled());
    command(kPreviewPrevious)->trigger();
    EXPECT_EQ(view.currentPage(), view.pageCount() - 1);
    command(kPreviewFirst)->trigger();
    EXPECT_EQ(view.currentPage(), 1);

    command(kPreviewFitWidth)->trigger();
    EXPECT_EQ(view.zoomMode(), QPrintPreviewWidget::FitToWidth);
    // The fitted width is the reference for the zoom steps: one step in must exceed it, and the
    // two steps out that follow must end below it.
    const qreal fitted = view.zoomFactor();
    command(kPreviewZoomIn)->trigger();
    EXPECT_GT(view.zoomFactor(), fitted);
    command(kPreviewZoomOut)->trigger();
    command(kPreviewZoomOut)->trigger();
    EXPECT_LT(view.zoomFactor(), fitted);
    command(kPreviewFitPage)->trigger();
    EXPECT_EQ(view.zoomMode(), QPrintPreviewWidget::FitInView);
    command(kPreviewLast)->trigger();
    command(kPreviewPrevious)->trigger();
    EXPECT_EQ(view.currentPage(), view.pageCount() - 1) << "a whole page at a time";

    EXPECT_EQ(command(kPreviewClose)->shortcut(), QKeySequence(Qt::Key_Escape));
    // Qt matches shortcuts only in the active window, so the Escape key would have no effect
    // before the frame is activated.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_FALSE(frame->isVisible());
}

// A header word longer than the line is broken within the margins; every
// letter of it is printed.
TEST_F(PrintOutputTest, AHeaderWordLongerThanTheLineStaysWithinTheMargins)
{
    vlk::CPrintConfig config = vlk::DefaultPrintConfig(vlk::PagewrightResources());
    const std::string word(160, 'W');
    config.page_header = "Kopf " + word + "\r\n";
    // In millimetres; the expected right edge below is computed from the same 20.
    config.right_margin = 20;
    ASSERT_EQ(vlk::SavePrintConfig("ZEK", config), vlk::RegStatus::Ok);
    // Three rows are meant to fit on one page. The header is repeated on every page, so a second
    // one would count the letters twice.
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(3), pwtest::Setup());
    printers.Expect(pwtest::PrintToPdf(Pdf("long.pdf")));
    Click(dialog, 1006);

    // With -bbox pdftotext writes the box of each word in points, which shows where the text
    // stands and not only that it is there.
    const testsupport::RunResult boxes = testsupport::Run({"pdftotext", "-bbox", Pdf("long.pdf").string(), "-"});
    ASSERT_EQ(boxes.status, 0) << boxes.err;
    std::smatch page;
    ASSERT_TRUE(std::regex_search(boxes.out, page, std::regex("<page width=\"([0-9.]+)\"")));
    // Converts the margin to points at 72 per inch: 20 * 72 / 25.4 is about 56.7, so on a page 595
    // points wide the text must end by about 538.3.
    const double right_edge = std::stod(page[1]) - 20 * 72 / 25.4;
    // Matches only words made entirely of W, so "Wert" and the other texts are left out. The first
    // group is the right edge, the second the letters.
    const std::regex box("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">(W+)</word>");
    std::size_t letters = 0;
    for (std::sregex_iterator it(boxes.out.begin(), boxes.out.end(), box), end; it != end; ++it) {
        letters += (*it)[2].length();
        // One point of tolerance allows for rounding in the boxes.
        EXPECT_LE(std::stod((*it)[1]), right_edge + 1) << (*it)[2];
    }
    EXPECT_EQ(letters, word.size());
}

TEST_F(PrintOutputTest, PageSetupPrintsWithTheEditedSetupAndStoresNothing)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(5), pwtest::Setup());
    // Answers the setup dialog: it replaces the header text and confirms with button 1. The
    // printer choice follows within the same click, so both answers are queued beforehand.
    dialogs.Expect([&](QDialog& d) {
        FindControl<QPlainTextEdit>(&d, 1058)->setPlainText("Mein Kopf");
        Click(d, 1);
    });
    printers.Expect(pwtest::PrintToPdf(Pdf("setup.pdf")));
    Click(dialog, 1009);
    EXPECT_TRUE(HasLine(pwtest::PdfText(Pdf("setup.pdf")), "Mein Kopf +Page 1 of 1"));
    // Loading the settings again must give the default header, which shows that the edit counted
    // for this one job only.
    EXPECT_EQ(vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources()).page_header,
              "VLK- App. PC-Software\r\nThis is the header of the file\r\n");
}

TEST_F(PrintOutputTest, ThePagesOfTheChosenRangeComeInTheChosenOrder)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(250), pwtest::Setup());
    printers.Expect(pwtest::PrintToPdf(Pdf("all.pdf")));
    Click(dialog, 1006);
    // The complete print supplies the page total that the limited print is compared with.
    const int pages = pwtest::PdfPageCount(Pdf("all.pdf"));
    ASSERT_GE(pages, 3);

    printers.Expect([&](QPrinter& printer, const vlk::CPrinterChoice& choice) {
        EXPECT_EQ(choice.max_page, pages);
        // PrintToPdf returns an answer, which is called at once to direct the printer to the file;
        // the range and the order are then set on the same printer.
        pwtest::PrintToPdf(Pdf("range.pdf"))(printer, choice);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setPageOrder(QPrinter::LastPageFirst);
        return true;
    });
    Click(dialog, 1006);
    const std::string text = pwtest::PdfText(Pdf("range.pdf"));
    EXPECT_EQ(pwtest::PdfPageCount(Pdf("range.pdf")), 2);
    // The number on the paper stays that of the whole job although only two sheets are printed.
    // The suffix also keeps "Page 1" from matching "Page 10".
    const std::string of = " of " + std::to_string(pages);
    // Both must be present before their positions are compared: a missing page 2 would give npos,
    // and the order check would pass regardless.
    ASSERT_NE(text.find("Page 3" + of), std::string::npos);
    ASSERT_NE(text.find("Page 2" + of), std::string::npos);
    EXPECT_LT(text.find("Page 3" + of), text.find("Page 2" + of));
    EXPECT_EQ(text.find("Page 1" + of), std::string::npos);
}

TEST_F(PrintOutputTest, PrintingToAFileWithoutANameAsksForOneAndCancelPrintsNothing)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(5), pwtest::Setup());
    // Accepts the print as PDF but leaves the file name empty, which makes the driver ask for one.
    auto unnamed = [](QPrinter& printer, const vlk::CPrinterChoice&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName({});
        return true;
    };
    printers.Expect(unnamed);
    files.Expect({QString::fromStdString(Pdf("named.pdf").string())}, [](const vlk::CFileChoice& choice) {
        EXPECT_EQ(choice.mode, vlk::FileChoiceMode::Save);
        EXPECT_EQ(choice.filters, (QStringList{"PDF files (*.pdf)", "All Files (*.*)"}));
    });
    Click(dialog, 1006);
    EXPECT_EQ(pwtest::PdfPageCount(Pdf("named.pdf")), 1);

    printers.Expect(unnamed);
    // An empty list stands for a cancelled file choice.
    files.Expect({});
    Click(dialog, 1006);
    // False cancels the printer choice itself. No file answer is queued, so asking for a name
    // afterwards would fail the test.
    printers.Expect([](QPrinter&, const vlk::CPrinterChoice&) { return false; });
    Click(dialog, 1006);
    // Only named.pdf from the first print may be there; neither cancelled print leaves a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(PrintOutputTest, MarginsThatLeaveNoRoomGiveTheMessageAndNoOutput)
{
    struct Case {
        const char* what;
        int top, bottom, left, right;
    };
    // Each case uses up 300 mm in one direction and keeps 10 mm margins in the other, so the two
    // checks are tested separately.
    const Case cases[] = {{"top and bottom", 150, 150, 10, 10}, {"left and right", 10, 10, 150, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlk::CPrintConfig config = vlk::DefaultPrintConfig(vlk::PagewrightResources());
        config.top_margin = c.top;
        config.bottom_margin = c.bottom;
        config.left_margin = c.left;
        config.right_margin = c.right;
        ASSERT_EQ(vlk::SavePrintConfig("ZEK", config), vlk::RegStatus::Ok);
        vlk::CPrintListDlg dialog(pwtest::NumberedRows(5), pwtest::Setup());
        // No printer answer is queued in this test, so the message has to come without a printer
        // choice. It is expected once for printing and once more for the preview.
        messages.Expect(kNoRoomMessage);
        Click(dialog, 1006);
        messages.Expect(kNoRoomMessage);
        Click(dialog, 1007);
        EXPECT_EQ(dialog.preview(), nullptr);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Two columns of equal width and the given number of ordinary rows; with 0 only the columns
// remain. The flag in each row marks a separator.
vlk::CPrintTable Table(int items)
{
    vlk::CPrintTable table{{{"Parameter", 150, vlk::CellAlignment::Left}, {"Wert", 150, vlk::CellAlignment::Right}},
                           {}};
    for (int i = 0; i < items; ++i)
        table.rows.push_back({{"Zeile " + std::to_string(i), "1.00"}, false});
    return table;
}

TEST_F(PrintOutputTest, ThePageCountFollowsTheRowsThatFitOnTheDevice)
{
    QImage image(800, 1000, QImage::Format_RGB32);
    // A job with one row is laid out first only to measure the device. The page height is then
    // built from its figures, so the test does not depend on font sizes.
    vlk::CPrintJob probe(Table(1), vlk::DefaultPrintConfig(vlk::PagewrightResources()), {}, "ZEK");
    ASSERT_EQ(probe.Layout(image, image.rect()), vlk::LayoutStatus::Ok);
    // Refers into the probe, which must stay alive while the figures are used. Each row takes its
    // height plus one pixel, and the part below the layout's bottom edge is added so that it is
    // not lost from the rows.
    const vlk::CPageLayout& measured = probe.layout();
    // A page that holds ten rows and the free one above the footer.
    const int height = measured.rows_top + 11 * (measured.row_height + 1) + measured.footer_area +
                       (image.height() - measured.bottom);
    // The count is rounded up at ten rows a page: 25 rows need 3 pages, 30 fill exactly 3, 31
    // start a fourth and 10 stay on one.
    for (const auto& [items, pages] : {std::pair{25, 3}, std::pair{30, 3}, std::pair{31, 4}, std::pair{10, 1}}) {
        vlk::CPrintJob job(Table(items), vlk::DefaultPrintConfig(vlk::PagewrightResources()), {}, "ZEK");
        ASSERT_EQ(job.Layout(image, QRect(0, 0, image.width(), height)), vlk::LayoutStatus::Ok);
        EXPECT_EQ(job.layout().rows_per_page, 10);
        EXPECT_EQ(job.layout().page_count, pages) << items;
    }
    vlk::CPrintJob tight(Table(5), vlk::DefaultPrintConfig(vlk::PagewrightResources()), {}, "ZEK");
    // One row height and its extra pixel less leaves room for nine rows, which shows that the
    // height above holds ten with nothing to spare.
    EXPECT_EQ(tight.Layout(image, QRect(0, 0, image.width(), height - measured.row_height - 1)),
              vlk::LayoutStatus::Ok);
    EXPECT_EQ(tight.layout().rows_per_page, 9);
}

// Separators are shaded bands; a text too long for its cell stops at the
// cell's edge.
TEST_F(PrintOutputTest, SeparatorsAreBandsAndTextsStayInTheirCells)
{
    vlk::CPrintTable table = Table(0);
    // Far wider than its column, with an empty neighbour, so any colour found in the second cell
    // must have run over from the first.
    table.rows.push_back({{std::string(200, 'W'), ""}, false});
    table.rows.push_back({{"--------", ""}, true});
    vlk::CPrintJob job(table, vlk::DefaultPrintConfig(vlk::PagewrightResources()), {}, "ZEK");
    QImage image(800, 1000, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the checks below take white to mean unpainted.
    image.fill(Qt::white);
    ASSERT_EQ(job.Layout(image, image.rect()), vlk::LayoutStatus::Ok);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        job.PaintPage(painter, 1);
    }
    const vlk::CPageLayout& l = job.layout();
    const QColor shade(210, 215, 226);
    // The vertical middle of a row slot, counted from 0; it keeps clear of the ruled lines above
    // and below.
    auto middle = [&](int slot) { return l.RowTop(slot) + l.row_height / 2; };
    // The edges are offsets from the left side of the table, so edge 1 parts the two columns and
    // edge 2 closes the second.
    const int column1_left = l.left + l.edges[1];
    const int column1_right = l.left + l.edges[2];
    // Two pixels are left out on either side so that the ruled lines at the column edges are not
    // taken for text.
    for (int x = column1_left + 2; x < column1_right - 2; ++x)
        ASSERT_EQ(image.pixelColor(x, middle(0)), QColor(Qt::white)) << x;
    EXPECT_NE(image.pixelColor(column1_left - 5, middle(0)), QColor(Qt::white));  // the text reaches its edge
    // The band is sampled in both columns, since it has to run across the whole row.
    EXPECT_EQ(image.pixelColor(l.left + 10, middle(1)), shade);
    EXPECT_EQ(image.pixelColor(column1_left + 10, middle(1)), shade);
    // The title row has the same shade; the sample lies near its top right corner, away from the
    // left-aligned heading.
    EXPECT_EQ(image.pixelColor(l.left + l.edges[1] - 3, l.TitleTop() + 2), shade);
    EXPECT_EQ(image.pixelColor(column1_left + 10, middle(2)), QColor(Qt::white));  // an empty ruled row
}

}  // namespace
