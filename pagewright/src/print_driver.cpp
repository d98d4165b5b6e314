/*
 * Runs the driver's two dialogs, the print list and the page setup. Both calls first settle the
 * settings name and the language, then open the dialog over the active window and return when it
 * ends.
 */
#include "pagewright/print_driver.h"

#include <QApplication>

#include "lang/pagewright_texts.h"
#include "pagewright/print_config_dlg.h"
#include "pagewright/print_list_dlg.h"

namespace vlk {
namespace {

// An empty settings name means that the application's own name is used for the registry keys.
std::string SettingsName(const std::string& application_name, const std::string& settings_name)
{
    return settings_name.empty() ? application_name : settings_name;
}

}  // namespace

int RunPrintDialog(const std::string& application_name, const std::list<dt_print_data>& rows,
                   const dt_init_ExportData& export_data, const std::string& settings_name,
                   const CDriverModule& module)
{
    const std::string settings = SettingsName(application_name, settings_name);
    // Must come before the dialog, which would otherwise be built with texts from the language set
    // before.
    UseDriverLanguage(module, settings);
    CPrintListDlg dialog(rows, {application_name, settings, export_data, module.version},
                         QApplication::activeWindow());
    return dialog.Run();
}

int RunPageSetup(const std::string& application_name, const std::string& settings_name,
                 const CDriverModule& module)
{
    const std::string settings = SettingsName(application_name, settings_name);
    UseDriverLanguage(module, settings);
    // The default header and footer come from the resource table, which is a second reason to
    // choose the language first.
    CPrintConfigDlg dialog(LoadPrintConfig(settings, PagewrightResources()), settings,
                           CPrintConfigDlg::Use::Alone, QApplication::activeWindow());
    dialog.Run();
    // The result is 0 whether or not the user saved anything.
    return 0;
}

}  // namespace vlk
