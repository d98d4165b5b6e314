/*
 * Drives the main program inside a test process: the fixture builds the application, starts it on
 * request and reads command states from its frame. Free helpers turn the active table into text,
 * capture print jobs and wait for password checks. Language pack, translations and print handler
 * outlive one object, so destructors put them back.
 */
#include "zek_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include "app/password_dialogs.h"
#include "lang/zek_texts.h"
#include "platform/registry.h"
#include "ui/qt_translations.h"

namespace zek::test {

ZekTest::ZekTest()
{
    // The Qt application must exist before the program object is built.
    testsupport::QtApp();
    app = std::make_unique<CZEKApp>();
}

ZekTest::~ZekTest()
{
    if (app && app->main_frame())
        app->main_frame()->hide();
    // The program goes before the pack and translations are withdrawn, so its windows never
    // outlive them.
    app.reset();
    vlk::ZekResources().UsePack(nullptr);
    vlk::UseQtTranslations({});
}

CMainFrame& ZekTest::Start()
{
    EXPECT_TRUE(app->InitInstance());
    return frame();
}

bool ZekTest::Enabled(CommandId id)
{
    // Refreshes the actions first; otherwise the answer could predate the test's last step.
    frame().UpdateCommands();
    return frame().Action(id)->isEnabled();
}

bool ZekTest::Checked(CommandId id)
{
    frame().UpdateCommands();
    return frame().Action(id)->isCheckable() && frame().Action(id)->isChecked();
}

void ZekTest::ChooseLanguage(const std::string& abbreviation)
{
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", true, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteString("Language", abbreviation), vlk::RegStatus::Ok);
}

QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

std::string ActiveRows(CMainFrame& frame)
{
    auto* child = qobject_cast<QMdiSubWindow*>(frame.mdi_area().currentSubWindow());
    const QTableView* list = child ? child->findChild<QTableView*>() : nullptr;
    // No active child, no table in it and a table without rows all give an empty string.
    if (!list)
        return {};
    const QAbstractItemModel& m = *list->model();
    std::string text;
    for (int row = 0; row < m.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < m.columnCount(); ++column)
            cells << m.index(row, column).data().toString();
        // Cells a, b in one row give "a\tb\n".
        text += cells.join('\t').toStdString() + "\n";
    }
    return text;
}

CapturedPrints::CapturedPrints()
{
    // The handler holds this object's address, so it must be replaced before the object dies;
    // nested captures must end in reverse order.
    previous_ = SetPrintHandler([this](const PrintRows& rows, const dt_init_ExportData& export_data) {
        jobs.push_back({rows, export_data});
    });
}

CapturedPrints::~CapturedPrints()
{
    SetPrintHandler(std::move(previous_));
}

void WaitForChecks(QDialog& dialog)
{
    auto* passwords = qobject_cast<CPasswordDialog*>(&dialog);
    ASSERT_NE(passwords, nullptr);
    // Keeps processing events while waiting, for at most 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([passwords] { return !passwords->CheckPending(); }, 20000));
}

}  // namespace zek::test
