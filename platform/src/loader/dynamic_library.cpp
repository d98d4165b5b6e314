// dlopen / dlsym with the loader's error texts.
#include "platform/dynamic_library.h"

#include "common/program_path.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace vlk {
namespace {

void SetError(std::string* error, const char* text, const std::string& otherwise)
{
    if (error)
        *error = text ? text : otherwise;
}

// The folders in which dlopen looks for a plain name on behalf of the
// program itself (its RUNPATH with $ORIGIN expanded, then the system's).
// dlopen takes them from its caller: a sanitizer's dlopen calls from its
// own library, which names none of the program's.
std::vector<std::filesystem::path> ProgramSearchFolders()
{
    std::vector<std::filesystem::path> folders;
    void* program = ::dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (program == nullptr || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return folders;
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
        for (unsigned i = 0; i < info->dls_cnt; ++i)
            folders.emplace_back(info->dls_serpath[i].dls_name);
    }
    return folders;
}

// A plain file name is looked for beside the program, as its $ORIGIN
// search path would, also where no such path was built in, then in the
// program's search folders; empty when it is in none of them.
std::string FoundForProgram(const std::string& file)
{
    if (file.find('/') != std::string::npos)
        return {};
    std::vector<std::filesystem::path> folders{detail::ProgramPath().parent_path()};
    for (auto& folder : ProgramSearchFolders())
        folders.push_back(std::move(folder));
    for (const auto& folder : folders) {
        const auto candidate = folder / file;
        std::error_code ec;
        if (candidate.is_absolute() && std::filesystem::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return {};
}

// A path names a regular file, or nothing the loader could take: a FIFO or a
// device would hold dlopen's open() or read() without end.
bool NamesOnlyARegularFile(const std::string& path)
{
    struct stat st {};
    return path.find('/') == std::string::npos || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& file, std::string* error)
{
    const std::string found = FoundForProgram(file);
    const std::string& path = found.empty() ? file : found;
    if (!NamesOnlyARegularFile(path)) {
        SetError(error, nullptr, file + ": not a regular file");
        return nullptr;
    }
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW);
    if (!handle) {
        SetError(error, ::dlerror(), file + ": cannot be loaded");
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, file));
}

DynamicLibrary::DynamicLibrary(void* handle, std::string file) : handle_(handle), file_(std::move(file)) {}

DynamicLibrary::~DynamicLibrary()
{
    ::dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name, std::string* error) const
{
    ::dlerror();
    void* symbol = ::dlsym(handle_, name);
    if (!symbol) {
        SetError(error, ::dlerror(), file_ + ": no symbol " + name);
        return nullptr;
    }
    // dlsym also searches the libraries this one depends on; only the
    // library's own definition counts.
    link_map* own = nullptr;
    link_map* owner = nullptr;
    Dl_info info{};
    if (::dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
        ::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 || owner != own) {
        SetError(error, nullptr, file_ + ": no symbol " + name + " of its own");
        return nullptr;
    }
    return symbol;
}

}  // namespace vlk
