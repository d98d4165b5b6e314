// The modules mapped into this process and their version records, for the
// About boxes.
#include "platform/module_version.h"

#include "common/program_path.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <filesystem>

namespace vlk {
namespace {

struct MappedObject {
    std::string name;     // as the loader knows it; empty for the program
    ElfW(Addr) base = 0;  // load bias, tells objects apart
};

int CollectObject(dl_phdr_info* info, size_t, void* data)
{
    auto& objects = *static_cast<std::vector<MappedObject>*>(data);
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    // The first entry is the program; of the rest only files count (the
    // kernel's vDSO has no path).
    if (objects.empty() || name.find('/') != std::string::npos)
        objects.push_back({name, info->dlpi_addr});
    return 0;
}

// The record that the object itself defines. A lookup through a handle also
// searches the object's dependencies, so a record found there is refused.
std::optional<VlkModuleVersion> RecordOf(const MappedObject& object)
{
    void* handle = ::dlopen(object.name.empty() ? nullptr : object.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return std::nullopt;
    std::optional<VlkModuleVersion> record;
    void* symbol = ::dlsym(handle, "vlk_module_version");
    Dl_info info{};
    link_map* owner = nullptr;
    if (symbol && ::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 && owner &&
        owner->l_addr == object.base && std::string(owner->l_name ? owner->l_name : "") == object.name) {
        const VlkModuleVersion* v = reinterpret_cast<VlkModuleVersionFn>(symbol)();
        if (v && v->abi == VLK_MODULE_VERSION_ABI)
            record = *v;
    }
    ::dlclose(handle);
    return record;
}

}  // namespace

std::vector<LoadedModule> ListLoadedModules()
{
    std::vector<MappedObject> objects;
    ::dl_iterate_phdr(CollectObject, &objects);
    std::vector<LoadedModule> modules;
    for (const auto& object : objects) {
        LoadedModule m;
        m.path = object.name.empty() ? detail::ProgramPath().string() : object.name;
        m.file_name = std::filesystem::path(m.path).filename().string();
        m.version = RecordOf(object);
        modules.push_back(std::move(m));
    }
    return modules;
}

std::string FormatVersion(const VlkModuleVersion& v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", v.version[0], v.version[1], v.version[2], v.version[3]);
    return text;
}

}  // namespace vlk
