// libPagewright.so as the main program links it: what it exports, its own
// version record, the print dialog and the page setup through the exported
// interface, and its German pack beside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <dlfcn.h>

#include <chrono>
#include <functional>

#include "pagewright/pagewright_gui_interface.h"
#include "platform/module_version.h"
#include "platform/registry.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "ui/control_id.h"

namespace {

// Looks at the driver's modal dialog once it is up, then closes it with
// "Close" (control 2). The driver's own seams are inside the library, so
// the test waits for the real dialog.
void CloseWhenShown(std::function<void(QWidget& dialog)> look)
{
    // Call this before the blocking call that opens the dialog: the timer fires inside the
    // dialog's own event loop, and the test's next line runs only after the dialog has closed.
    auto* timer = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QObject::connect(timer, &QTimer::timeout, [timer, look, deadline] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog && std::chrono::steady_clock::now() < deadline)
            return;
        // The timer is stopped before look() runs, so it cannot fire again if events are processed
        // meanwhile. It is deleted later because this lambda is running from its own signal.
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "no dialog came up";
            return;
        }
        look(*dialog);
        auto* close = vlk::FindControl<QAbstractButton>(dialog, 2);
        ASSERT_NE(close, nullptr);
        close->click();
    });
    timer->start(10);
}

std::list<dt_print_data> TripRows()
{
    // The title record has kind 4 and adds no row; it supplies the window title, column count and
    // headings. The second record is a copy turned into a data row, so the list shows one row in
    // two columns.
    dt_print_data title;
    title.first_word = 1;
    title.column_count = 2;
    title.row_kind = 4;
    title.title = "Ausloesewerte";
    title.second_heading = "Ausloesewerte";
    title.column_texts = {"Parameter", "Wert"};
    dt_print_data row = title;
    row.row_kind = 0;
    row.column_texts = {"Ausloesung I>", "I"};
    return {title, row};
}

class PagewrightLibraryTest : public ::testing::Test {
protected:
    PagewrightLibraryTest() { testsupport::QtApp(); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    static void SetLanguage(const std::string& settings_name, const std::string& language)
    {
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\" + settings_name + "\\Settings",
                                         true, key),
                  vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteString("Language", language), vlk::RegStatus::Ok);
    }

    // Members are built before the constructor's body, so this exists by the time QtApp() is
    // called.
    testsupport::TestEnvironment env;
};

TEST_F(PagewrightLibraryTest, ExportsItsOwnVersionRecord)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the lookups
    // below examine the linked copy. The handle still counts as a reference, which dlclose gives
    // back.
    void* library = ::dlopen((testsupport::BuildBin() / "libPagewright.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the test links the library";
    auto record = reinterpret_cast<VlkModuleVersionFn>(::dlsym(library, "vlk_module_version"));
    ASSERT_NE(record, nullptr);
    const VlkModuleVersion* version = record();
    EXPECT_STREQ(version->name, "Pagewright");
    const std::uint16_t project[] = {VLK_PROJECT_VERSION};
    EXPECT_TRUE(std::equal(std::begin(project), std::end(project), std::begin(version->version)));
    EXPECT_EQ(::dlsym(library, "_ZN3vlk11ShowMessageEP7QWidgetRKNS_8CMessageE"), nullptr);  // no inner symbol leaves
    ::dlclose(library);
}

TEST_F(PagewrightLibraryTest, ThePrintDialogEndsWithTheCancelCodeAndKeepsItsSettingsUnderTheApplicationName)
{
    CPagewright_GUIInterface driver;
    CloseWhenShown([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Print:  Ausloesewerte");
        EXPECT_EQ(vlk::FindControl<QAbstractButton>(&dialog, 1017)->text(), "Export to File...");
    });
    // The 2 is the code of the closing button, handed on through the dialog's reject() and done().
    EXPECT_EQ(driver.OnInitPrintDialog("ZEK", TripRows(), {"/tmp", "ZEK_DATEI.TXT"}, ""), 2);
    vlk::RegistryKey widths;
    EXPECT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\print.listpos", false, widths),
              vlk::RegStatus::Ok);
    // The two columns are numbered from 0, so COL_001 is the last one, and its presence shows that
    // saving got through all columns.
    EXPECT_TRUE(widths.HasValue("COL_001"));
}

TEST_F(PagewrightLibraryTest, SpeaksGermanWithTheGermanPackWhenTheLanguageIsDeu)
{
    // The language is stored before the driver is created, so it is there whenever the driver
    // reads it.
    SetLanguage("ZEK", "DEU");
    CPagewright_GUIInterface driver(short{0});
    CloseWhenShown([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Drucken:  Ausloesewerte");
        EXPECT_EQ(vlk::FindControl<QAbstractButton>(&dialog, 2)->text(), "Schließen");
        EXPECT_EQ(vlk::FindControl<QAbstractButton>(&dialog, 1007)->text(), "Seitenansicht...");
    });
    EXPECT_EQ(driver.OnInitPrintDialog("ZEK", TripRows(), {}, "ZEK"), 2);

    // The same driver object now answers in English for OTHER and in German again afterwards, so
    // the language is settled for each call and not fixed at construction.
    SetLanguage("OTHER", "ENG");  // no English pack: the built-in texts
    CloseWhenShown([](QWidget& dialog) { EXPECT_EQ(dialog.windowTitle(), "Page Setup"); });
    EXPECT_EQ(driver.OnPrintConfig("ZEK", "OTHER"), 0);
    CloseWhenShown([](QWidget& dialog) { EXPECT_EQ(dialog.windowTitle(), "Seite einrichten"); });
    EXPECT_EQ(driver.OnPrintConfig("ZEK", ""), 0);
}

}  // namespace
