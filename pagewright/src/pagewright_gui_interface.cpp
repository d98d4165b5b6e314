// The exported interface of libPagewright.so: each call finds the
// library's own file (for its language packs and its version record) and
// runs the driver.
#include "pagewright/pagewright_gui_interface.h"

#include <dlfcn.h>

#include "pagewright/print_driver.h"
#include "platform/dynamic_library.h"

namespace {

// The library's own folder and version record. The record is looked up in
// the library itself: a plain call could reach the program's record, which
// the program exports under the same name.
vlk::CDriverModule OwnModule()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&OwnModule), &info) == 0 || !info.dli_fname)
        return {};
    const std::filesystem::path file = std::filesystem::absolute(info.dli_fname);
    vlk::CDriverModule module{file.parent_path(), {}};
    if (const auto library = vlk::DynamicLibrary::Open(file.string()))
        if (const auto record = library->Function<VlkModuleVersionFn>("vlk_module_version"))
            module.version = *record();
    return module;
}

}  // namespace

CPagewright_GUIInterface::CPagewright_GUIInterface() = default;

CPagewright_GUIInterface::CPagewright_GUIInterface(short) {}

CPagewright_GUIInterface::~CPagewright_GUIInterface() = default;

int CPagewright_GUIInterface::OnInitPrintDialog(const std::string& application_name,
                                                const std::list<dt_print_data>& rows,
                                                dt_init_ExportData export_data, const std::string& settings_name)
{
    return vlk::RunPrintDialog(application_name, rows, export_data, settings_name, OwnModule());
}

int CPagewright_GUIInterface::OnPrintConfig(const std::string& application_name, const std::string& settings_name)
{
    return vlk::RunPageSetup(application_name, settings_name, OwnModule());
}
