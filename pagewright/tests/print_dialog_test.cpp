// The print dialog and the page setup, offscreen: what they show, what they
// keep in the user's settings, how they follow a resize, the export.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <fstream>
#include <map>

#include "lang/pagewright_texts.h"
#include "pagewright/preview_frame.h"
#include "pagewright/print_config_dlg.h"
#include "pagewright/print_job.h"
#include "pagewright/print_list_dlg.h"
#include "platform/registry.h"
#include "print_test_support.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "ui/control_id.h"
#include "ui/separator_list_ctrl.h"

namespace {

using namespace vlk::pagewright_text;
using pwtest::Row;
using pwtest::TitleRow;
using vlk::FindControl;

// Common ground for the dialog tests. The helper members stand in for what a user would do: they
// answer modal dialogs, message boxes, file choosers and printer choosers. An answer is queued
// with Expect before the click or Run() that needs it, because those calls return only when the
// modal part is over.
class PrintDialogTest : public ::testing::Test {
protected:
    PrintDialogTest()
    {
        testsupport::QtApp();
        // Without a language pack the built-in English texts are used, which the literal strings
        // in these tests rely on.
        vlk::PagewrightResources().UsePack(nullptr);
    }

    // Both helpers use the control that was found without a check, so the id must belong to a
    // label or a push button of that dialog.
    static QString Label(const QWidget& dialog, std::uint32_t id) { return FindControl<QLabel>(&dialog, id)->text(); }
    static void Click(const QWidget& dialog, std::uint32_t id) { FindControl<QPushButton>(&dialog, id)->click(); }

    testsupport::TestEnvironment env;
    testsupport::ExpectedMessages messages;
    testsupport::DialogDriver dialogs;
    pwtest::FileAnswers files;
    pwtest::PrinterAnswers printers;
};

// Covers each kind of row. The title row gives the headings and captions but no line of its own,
// and kind 5 is unknown and skipped, so eight rows become six.
TEST_F(PrintDialogTest, FillsTheListByRowKindAndShowsTheCaptions)
{
    const std::list<dt_print_data> rows = {
        TitleRow({"Parameter", "Wert"}, "Ausloesewerte", "Trip 2"),
        Row(0, {"Ausloesung I>", "I"}),
        Row(1),
        Row(2),
        Row(3),
        Row(5, {"never", "shown"}),
        Row(0, {"--------", ""}),
        Row(0, {"Auslösewert L1", "1.63 x I min"}),
    };
    vlk::CPrintListDlg dialog(rows, pwtest::Setup());
    const vlk::CPrintTable table = dialog.CurrentTable();

    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[0].heading, "Parameter");
    EXPECT_EQ(table.columns[1].heading, "Wert");
    EXPECT_EQ(table.columns[0].width, 150);
    EXPECT_EQ(table.columns[1].alignment, vlk::CellAlignment::Left);
    // The fifth entry was passed as a data row, yet counts as a separator because of its dashes.
    // Single and double rules differ only in their text, and the blank row is no separator.
    const std::vector<std::vector<std::string>> texts = {
        {"Ausloesung I>", "I"}, {"--------", ""}, {"========", ""}, {" ", " "}, {"--------", ""},
        {"Auslösewert L1", "1.63 x I min"}};
    const std::vector<bool> separators = {false, true, true, false, true, false};
    ASSERT_EQ(table.rows.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(table.rows[i].texts, texts[i]) << i;
        EXPECT_EQ(table.rows[i].separator, separators[i]) << i;
    }
    EXPECT_EQ(dialog.windowTitle(), "Print:  Ausloesewerte");
    EXPECT_EQ(Label(dialog, 1002), "Ausloesewerte");
    EXPECT_EQ(Label(dialog, 1003), "Trip 2");
    EXPECT_EQ(Label(dialog, 1004), "Printdriver Version: 1.0.0.0, Copyright (C) 2026 VLK");
    EXPECT_TRUE(Label(dialog, 1005).startsWith("Printdate: ")) << Label(dialog, 1005).toStdString();
    // "Printdate: " alone has 11 characters; more than 20 means that a date really follows.
    EXPECT_GT(Label(dialog, 1005).size(), 20);
}

// The date is written in the language of the texts around it, not in the
// system's: the built-in English texts under a German locale.
TEST_F(PrintDialogTest, ThePrintDateIsInTheLanguageOfTheDriversTexts)
{
    // A default-constructed QLocale is a copy of the current default, kept here to put it back.
    // That can happen before the label is read, because the date text is made in the constructor.
    const QLocale system;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    vlk::CPrintListDlg dialog({TitleRow({"Parameter"}, "a.zek")}, pwtest::Setup());
    QLocale::setDefault(system);
    const QString date = Label(dialog, 1005);
    const int month = QDate::currentDate().month();
    // Month and weekday names tell the two languages apart, which digits alone would not.
    EXPECT_TRUE(date.contains(QLocale(QLocale::English).monthName(month))) << date.toStdString();
    EXPECT_TRUE(date.contains(QLocale(QLocale::English).dayName(QDate::currentDate().dayOfWeek())))
        << date.toStdString();
}

// The first dialog asks for 12 columns and gets 10. The second has no columns, so its table counts
// as empty although it was given a data row.
TEST_F(PrintDialogTest, TheFirstRowGivesAtMostTenColumnsAndNoneGivesAnEmptyJob)
{
    std::vector<std::string> twelve;
    for (int i = 0; i < 10; ++i)
        twelve.push_back("C" + std::to_string(i));
    dt_print_data wide = TitleRow(twelve, "wide");
    // Raised after the row is built: only ten texts exist, and the count alone asks for more.
    wide.column_count = 12;
    vlk::CPrintListDlg ten({wide, Row(0, {"a"})}, pwtest::Setup());
    EXPECT_EQ(ten.CurrentTable().columns.size(), 10u);

    dt_print_data none = TitleRow({}, "none");
    vlk::CPrintListDlg empty({none, Row(0, {"a"})}, pwtest::Setup());
    EXPECT_TRUE(empty.CurrentTable().IsEmpty());
    // No answers are queued for these clicks: an empty table has to end both actions before a
    // printer chooser or a preview appears.
    Click(empty, 1006);  // neither a printer dialog nor a message
    Click(empty, 1007);
    EXPECT_EQ(empty.preview(), nullptr);
}

// The settings name HOST holds the column widths and the application name ZEK the placement, so
// different names show that each goes under its own key.
TEST_F(PrintDialogTest, ColumnWidthsAndPlacementComeBackAtTheNextOpening)
{
    const auto rows = pwtest::NumberedRows(3);
    {
        vlk::CPrintListDlg dialog(rows, pwtest::Setup("ZEK", "HOST"));
        dialog.list()->setColumnWidth(0, 90);
        dialog.list()->setColumnWidth(2, 210);
        dialog.setGeometry(40, 30, 500, 380);
        // done() is what stores the state, so calling it directly is enough; the dialog need not
        // be shown.
        dialog.done(vlk::CPrintListDlg::kIdCancel);
    }
    vlk::RegistryKey widths;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\HOST\\print.listpos", false, widths),
              vlk::RegStatus::Ok);
    std::uint32_t width = 0;
    // The value names count columns from 0, so COL_002 is the third column, set to 210 above.
    ASSERT_EQ(widths.ReadDword("COL_002", width), vlk::RegStatus::Ok);
    EXPECT_EQ(width, 210u);
    vlk::RegistryKey profile;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\PAGEWRIGHT", false, profile),
              vlk::RegStatus::Ok);
    std::string placement;
    ASSERT_EQ(profile.ReadString("WindowPlacement", placement), vlk::RegStatus::Ok);
    // The first four numbers are edges, not a size: 40 + 500 = 540 on the right and 30 + 380 = 410
    // at the bottom.
    EXPECT_EQ(placement, "40,30,540,410,1,0");

    vlk::CPrintListDlg again(rows, pwtest::Setup("ZEK", "HOST"));
    EXPECT_EQ(again.list()->columnWidth(0), 90);
    // Column 1 was not changed and comes back with the usual 150.
    EXPECT_EQ(again.list()->columnWidth(1), 150);
    EXPECT_EQ(again.list()->columnWidth(2), 210);
    EXPECT_EQ(again.geometry(), QRect(40, 30, 500, 380));
}

// Compares each control before and after the window grows by 100 by 50, to see which part takes
// the extra space.
TEST_F(PrintDialogTest, ResizingMovesTheButtonsAndStretchesTheListAndTheLinesBelow)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(3), pwtest::Setup());
    dialog.show();
    // Computes the layout at once. Otherwise the positions would wait for the event loop, and the
    // comparison would use old ones.
    dialog.layout()->activate();
    auto geometry = [&](std::uint32_t id) { return FindControl<QWidget>(&dialog, id)->geometry(); };
    const std::uint32_t ids[] = {1000, 1002, 1003, 1004, 1005, 1010, 1008, 1006, 1009, 1007, 1017, 2};
    std::map<std::uint32_t, QRect> before;
    for (std::uint32_t id : ids)
        before[id] = geometry(id);
    dialog.resize(dialog.size() + QSize(100, 50));
    dialog.layout()->activate();

    // The list takes the whole growth in both directions. The captions below it move down by 50
    // and widen by 100, since they share its column.
    EXPECT_EQ(geometry(1000), before[1000].adjusted(0, 0, 100, 50));
    // Only the corner is compared, because the title widens with the list.
    EXPECT_EQ(geometry(1002).topLeft(), before[1002].topLeft());
    for (std::uint32_t id : {1003u, 1004u, 1005u})
        EXPECT_EQ(geometry(id), before[id].translated(0, 50).adjusted(0, 0, 100, 0)) << id;
    // The dividing line moves right with the buttons and grows with the window's height.
    EXPECT_EQ(geometry(1010), before[1010].translated(100, 0).adjusted(0, 0, 0, 50));
    for (std::uint32_t id : {1008u, 1006u, 1009u, 1007u, 1017u})
        EXPECT_EQ(geometry(id), before[id].translated(100, 0)) << id;
    // Close alone moves down as well: the stretch above it takes up the extra 50.
    EXPECT_EQ(geometry(2), before[2].translated(100, 50));
}

// Every control a user can reach says what it is.
void ExpectNamedControls(const QWidget& window)
{
    // The search goes through all levels of children. isVisibleTo leaves out pages of a tab widget
    // that are not in front, so a caller has to bring up each tab in turn.
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&window) || !w->isEnabled() || w->focusProxy())
            continue;  // a widget with a focus proxy hands the focus on; the proxy is checked
        const QWidget* parent = w->parentWidget();
        if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
            continue;  // the edit inside a combo or spin box; the box is checked
        // A tab bar is one widget for several tabs, so the text of each tab is checked in place of
        // a name for the bar.
        if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_FALSE(tabs->tabText(i).isEmpty()) << i;
            continue;
        }
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        // A button's own text is enough. Other controls need an accessible name or a tool tip.
        const bool named = (button && !button->text().isEmpty()) || !w->accessibleName().isEmpty() ||
                           !w->toolTip().isEmpty();
        EXPECT_TRUE(named) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

TEST_F(PrintDialogTest, EveryReachableControlHasATextOrAName)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(3), pwtest::Setup());
    dialog.show();
    ExpectNamedControls(dialog);
    vlk::CPrintConfigDlg setup(vlk::DefaultPrintConfig(vlk::PagewrightResources()), "ZEK",
                               vlk::CPrintConfigDlg::Use::FromPrintDialog);
    setup.show();
    // Controls on a hidden tab would be passed over, so the check is repeated with each tab in
    // front.
    for (int tab = 0; tab < setup.tabs()->count(); ++tab) {
        setup.tabs()->setCurrentIndex(tab);
        ExpectNamedControls(setup);
    }
}

// Opened alone, the setup offers only Save as default (1015) and Close (2); the buttons for Print
// (1) and Preview (1014) are hidden. Two stored values differ from the defaults, to show that the
// dialog starts from the stored setup.
TEST_F(PrintDialogTest, PageSetupAloneShowsTheStoredSetupAndSavesItOnlyAsDefault)
{
    vlk::CPrintConfig stored = vlk::DefaultPrintConfig(vlk::PagewrightResources());
    stored.bottom_margin = 17;
    stored.header_font_size = 14;
    ASSERT_EQ(vlk::SavePrintConfig("ZEK", stored), vlk::RegStatus::Ok);

    vlk::CPrintConfigDlg setup(vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources()), "ZEK",
                               vlk::CPrintConfigDlg::Use::Alone);
    // Queued before Run(), which blocks until the dialog ends; the click on button 2 at the end is
    // what lets it return.
    dialogs.Expect([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Page Setup");
        EXPECT_FALSE(FindControl<QPushButton>(&d, 1)->isVisible());
        EXPECT_FALSE(FindControl<QPushButton>(&d, 1014)->isVisible());
        EXPECT_TRUE(FindControl<QPushButton>(&d, 1015)->isVisible());
        auto* tabs = FindControl<QTabWidget>(&d, 1010);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(tabs->tabText(0), "Font Styles");
        EXPECT_EQ(tabs->tabText(1), "Margins");
        EXPECT_EQ(FindControl<QComboBox>(&d, 1052)->currentText(), "Arial");
        EXPECT_EQ(FindControl<QComboBox>(&d, 1053)->currentText(), "14");
        EXPECT_EQ(FindControl<QComboBox>(&d, 1054)->currentText(), "Times New Roman");
        // The editor holds plain \n line ends, while the stored text uses \r\n. Line breaks are
        // therefore converted both when showing and when saving.
        EXPECT_EQ(FindControl<QPlainTextEdit>(&d, 1058)->toPlainText(),
                  "VLK- App. PC-Software\nThis is the header of the file\n");
        EXPECT_EQ(FindControl<QSpinBox>(&d, 1027)->value(), 17);
        EXPECT_EQ(FindControl<QSpinBox>(&d, 1027)->text(), "17 mm");

        FindControl<QSpinBox>(&d, 1021)->setValue(22);
        FindControl<QComboBox>(&d, 1057)->setEditText("11");
        FindControl<QPlainTextEdit>(&d, 1050)->setPlainText("Fuss\nzwei");
        Click(d, 1015);
        // Saving keeps the dialog open, so the user can go on editing.
        EXPECT_TRUE(d.isVisible());
        Click(d, 2);
    });
    EXPECT_EQ(setup.Run(), vlk::CPrintConfigDlg::Outcome::Closed);
    const vlk::CPrintConfig saved = vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources());
    EXPECT_EQ(saved.left_margin, 22);
    // The bottom margin was not touched in the dialog and must survive the save with its stored
    // value, not the default of 10.
    EXPECT_EQ(saved.bottom_margin, 17);
    EXPECT_EQ(saved.table_font_size, 11);
    EXPECT_EQ(saved.page_footer, "Fuss\r\nzwei");
}

// A default that cannot be stored (the user's settings lie below a
// regular file, whoever runs the test) is reported; the setup stays open.
TEST_F(PrintDialogTest, SaveAsDefaultThatCannotBeStoredSaysSo)
{
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // settings path below it is used.
    std::ofstream(env.root() / "not-a-folder") << "x";
    // A folder cannot be made below a regular file, even with full rights. Taking away permissions
    // would not stop an administrator's account.
    testsupport::ScopedEnv user("VLK_USER_REGISTRY", (env.root() / "not-a-folder" / "registry").string());
    vlk::CPrintConfigDlg setup(vlk::DefaultPrintConfig(vlk::PagewrightResources()), "ZEK",
                               vlk::CPrintConfigDlg::Use::Alone);
    dialogs.Expect([&](QDialog& d) {
        messages.Expect(vlk::pagewright_text::kSaveDefaultFailed);
        Click(d, 1015);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(messages.shown().size(), 1u);
        // Only the fixed start is compared, up to the opening bracket; what follows in the message
        // is left open.
        EXPECT_TRUE(messages.shown()[0].text.startsWith("The page setup could not be saved as the default ("))
            << messages.shown()[0].text.toStdString();
        Click(d, 2);
    });
    EXPECT_EQ(setup.Run(), vlk::CPrintConfigDlg::Outcome::Closed);
}

// Each bad value is tried in a fresh dialog. Print must then show the message with the right
// range, keep the dialog open and bring up the tab that holds the bad field.
TEST_F(PrintDialogTest, SizesAndMarginsOutOfRangeShowTheRangeMessageAndKeepTheSetupOpen)
{
    struct Case {
        const char* what;
        std::uint32_t control;
        QString value;
        int tab;
    };
    const Case cases[] = {
        {"size 0", 1053, "0", 0},        {"size 145", 1057, "145", 0}, {"size not a number", 1055, "acht", 0},
        {"negative size", 1053, "-1", 0}, {"top 301", 1030, "301", 1},  {"bottom 999", 1027, "999", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlk::CPrintConfigDlg setup(vlk::DefaultPrintConfig(vlk::PagewrightResources()), "ZEK",
                                   vlk::CPrintConfigDlg::Use::FromPrintDialog);
        setup.show();
        // FindControl gives null if the id belongs to another type of control, which tells the
        // font size combos from the margin spin boxes.
        if (auto* combo = FindControl<QComboBox>(&setup, c.control))
            combo->setEditText(c.value);
        else
            FindControl<QSpinBox>(&setup, c.control)->setValue(c.value.toInt());
        // Puts the other tab in front, so that the later check proves the dialog switched back by
        // itself.
        setup.tabs()->setCurrentIndex(1 - c.tab);
        messages.Expect(kRangeMessage);
        Click(setup, 1);
        EXPECT_TRUE(setup.isVisible());
        EXPECT_EQ(setup.tabs()->currentIndex(), c.tab);
        EXPECT_EQ(messages.shown().back().text.toStdString(),
                  c.tab == 0 ? "Please enter an integer between 1 and 144."
                             : "Please enter an integer between 0 and 300.");
    }
    vlk::RegistryKey key;
    // Neither the refused clicks nor the defaults touch the settings. LoadPrintConfig must not be
    // called before this point, because a first read makes the key.
    EXPECT_NE(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\PrintConfigData", false, key),
              vlk::RegStatus::Ok);

    // The limits themselves are accepted: 300 and 0 for margins and 144 for a size, even with
    // blanks around the number.
    vlk::CPrintConfigDlg edge(vlk::DefaultPrintConfig(vlk::PagewrightResources()), "ZEK",
                              vlk::CPrintConfigDlg::Use::FromPrintDialog);
    FindControl<QSpinBox>(&edge, 1030)->setValue(300);
    FindControl<QComboBox>(&edge, 1053)->setEditText(" 144 ");
    FindControl<QSpinBox>(&edge, 1021)->setValue(0);
    dialogs.Expect([&](QDialog& d) { Click(d, 1); });
    EXPECT_EQ(edge.Run(), vlk::CPrintConfigDlg::Outcome::Print);
    EXPECT_EQ(edge.config().top_margin, 300);
    EXPECT_EQ(edge.config().left_margin, 0);
    EXPECT_EQ(edge.config().header_font_size, 144);
}

// The edited margin of 20 must reach the preview's job, while the stored setup keeps 10. From the
// print dialog the Save as default button is hidden, so the buttons are the reverse of the setup
// opened alone.
TEST_F(PrintDialogTest, PageSetupFromThePrintDialogPreviewsWithTheEditedSetupWithoutStoringIt)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(3), pwtest::Setup());
    dialogs.Expect([&](QDialog& d) {
        EXPECT_TRUE(FindControl<QPushButton>(&d, 1)->isVisible());
        EXPECT_TRUE(FindControl<QPushButton>(&d, 1014)->isVisible());
        EXPECT_FALSE(FindControl<QPushButton>(&d, 1015)->isVisible());
        FindControl<QSpinBox>(&d, 1030)->setValue(20);
        Click(d, 1014);
    });
    Click(dialog, 1009);
    // The click on Page Setup returns only after the setup has ended, so the preview exists by
    // now.
    ASSERT_NE(dialog.preview(), nullptr);
    EXPECT_EQ(dialog.preview()->view()->job().config().top_margin, 20);
    EXPECT_EQ(vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources()).top_margin, 10);
    dialog.preview()->close();

    // The second round ends with Close, which returns from OnPageSetup before the job is printed
    // or previewed. No printer answer is queued for it.
    dialogs.Expect([&](QDialog& d) { Click(d, 2); });
    Click(dialog, 1009);  // Close: nothing more happens
}

// Follows one export from the click to the bytes of the file, with the stored page header and
// footer around the table. The single rule as last row adds the closing dash line.
TEST_F(PrintDialogTest, ExportWritesPageHeaderTableAndFooterWithCrlf)
{
    testsupport::TempDir dir;
    const std::list<dt_print_data> rows = {TitleRow({"Parameter", "Wert"}, "Abgang 3"),
                                           Row(0, {"Erde", "DEFINITE_TIME"}), Row(1)};
    vlk::CPrintDialogSetup setup = pwtest::Setup();
    setup.export_data = {dir.path().string(), "ZEK_DATEI.TXT"};
    vlk::CPrintListDlg dialog(rows, setup);
    const auto file = dir.path() / "ZEK_DATEI.TXT";
    // Gives the answer and checks the request: the folder and file name offered must be those of
    // the dialog's setup data.
    files.Expect({QString::fromStdString(file.string())}, [&](const vlk::CFileChoice& choice) {
        EXPECT_EQ(choice.mode, vlk::FileChoiceMode::Save);
        EXPECT_EQ(choice.folder.toStdString(), dir.path().string());
        EXPECT_EQ(choice.file_name, "ZEK_DATEI.TXT");
        EXPECT_EQ(choice.filters, (QStringList{"Text files (*.txt)", "All Files (*.*)"}));
        EXPECT_EQ(choice.default_suffix, "txt");
        EXPECT_TRUE(choice.confirm_overwrite);
    });
    Click(dialog, 1017);

    // 9 + 2 for "Parameter" and 13 + 2 for "DEFINITE_TIME" make 26, as in the test of the export
    // alone.
    const std::string dashes(26, '-');
    // The title row has no second heading, so the version line follows the footer directly. The
    // date is taken from the label, because label and file share one text made when the dialog was
    // built.
    const std::string expected = "VLK- App. PC-Software\r\nThis is the header of the file\r\n"
                                 "\r\nAbgang 3\r\n\r\n"
                                 "\r\n" + dashes + "\r\nParameter  Wert           \r\n" + dashes + "\r\n"
                                 "Erde       DEFINITE_TIME  \r\n" + dashes + "\r\n"
                                 "\r\n\r\nPagewright\r\nVLK-App. PC-Software "
                                 "\r\nPrintdriver Version: 1.0.0.0, Copyright (C) 2026 VLK\r\n" +
                                 Label(dialog, 1005).toStdString() + "\r\n";
    EXPECT_EQ(testsupport::ReadFile(file), expected);
}

// The folder "gone" does not exist, so writing fails and the message appears. The second click
// gets an empty answer, which stands for Cancel and brings no message.
TEST_F(PrintDialogTest, AnExportThatCannotBeWrittenSaysSoAndCancelWritesNothing)
{
    testsupport::TempDir dir;
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(2), pwtest::Setup());
    files.Expect({QString::fromStdString((dir.path() / "gone" / "x.txt").string())});
    messages.Expect(kCannotCreateFile);
    Click(dialog, 1017);
    EXPECT_EQ(messages.shown().back().text, "Couldn't create the file!");
    files.Expect({});
    Click(dialog, 1017);
    // Still empty after both clicks: the failed export has not made the missing folder either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Comparing addresses shows that the chooser changes the application's shared printer and not a
// copy, so later prints use the choice. The mode must be Setup, since nothing is printed here.
TEST_F(PrintDialogTest, PrinterSetupChoosesThePrinterOnly)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(2), pwtest::Setup());
    printers.Expect([](QPrinter& printer, const vlk::CPrinterChoice& choice) {
        EXPECT_EQ(choice.mode, vlk::PrinterDialogMode::Setup);
        EXPECT_EQ(&printer, &vlk::ApplicationPrinter());
        return true;
    });
    Click(dialog, 1008);
}

// Button 2 ends in reject(), which passes on the cancel code 2. The plain QDialog code for a
// rejected dialog would be 0.
TEST_F(PrintDialogTest, CloseEndsTheDialogWithTheCancelCode)
{
    vlk::CPrintListDlg dialog(pwtest::NumberedRows(2), pwtest::Setup());
    dialogs.Expect([&](QDialog& d) { Click(d, 2); });
    EXPECT_EQ(dialog.Run(), 2);
}

}  // namespace
