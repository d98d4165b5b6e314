#pragma once
// The main program in a test: its own settings, no language chosen and a
// language-free locale, the message and dialog seams answered by the test,
// and the frame driven by command number.

#include <gtest/gtest.h>

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <memory>

#include "app/main_frame.h"
#include "app/zek_app.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "views/print_export.h"

namespace zek::test {

// A path as the program's texts show it.
QString Q(const std::filesystem::path& path);

// The rows of the active child's table, a line each with the cells joined
// by tabs, as zekctl prints its tables.
std::string ActiveRows(CMainFrame& frame);

// The print jobs the program hands to the print driver, kept for the test.
class CapturedPrints {
public:
    CapturedPrints();
    ~CapturedPrints();
    CapturedPrints(const CapturedPrints&) = delete;
    CapturedPrints& operator=(const CapturedPrints&) = delete;

    struct Job {
        PrintRows rows;
        dt_init_ExportData export_data;
    };
    std::vector<Job> jobs;

private:
    PrintHandler previous_;
};

// Waits until no password check of the dialog runs any more.
void WaitForChecks(QDialog& dialog);

class ZekTest : public ::testing::Test {
protected:
    ZekTest();
    ~ZekTest() override;

    // Starts the program as zek does; the frame afterwards.
    CMainFrame& Start();
    CMainFrame& frame() { return *app->main_frame(); }
    bool Enabled(CommandId id);
    bool Checked(CommandId id);
    // Writes the "Language" value of the user hive.
    void ChooseLanguage(const std::string& abbreviation);

    testsupport::TestEnvironment env;
    testsupport::ScopedEnv lc_all{"LC_ALL", ""};
    testsupport::ScopedEnv lc_messages{"LC_MESSAGES", ""};
    testsupport::ScopedEnv lang{"LANG", "C"};
    testsupport::ExpectedMessages messages;
    testsupport::DialogDriver dialogs;
    std::unique_ptr<CZEKApp> app;
};

}  // namespace zek::test
