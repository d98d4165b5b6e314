#pragma once
// The print driver's two runs as the exported interface calls them, with
// the driver's own file given (libPagewright.so gives itself; the demo and
// the tests give theirs): the driver's texts are chosen for the settings
// name (the application name when empty), then the print dialog or the
// page setup runs modally. GUI thread only.

#include <list>
#include <string>

#include "pagewright/driver_module.h"
#include "pagewright/pagewright_gui_interface.h"

namespace vlk {

int RunPrintDialog(const std::string& application_name, const std::list<dt_print_data>& rows,
                   const dt_init_ExportData& export_data, const std::string& settings_name,
                   const CDriverModule& module);

// Returns 0.
int RunPageSetup(const std::string& application_name, const std::string& settings_name,
                 const CDriverModule& module);

}  // namespace vlk
