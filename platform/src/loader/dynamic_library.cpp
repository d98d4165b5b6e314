// dlopen / dlsym with the loader's error texts.
#include "platform/dynamic_library.h"

#include "common/program_path.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <filesystem>

namespace vlk {
namespace {

void SetError(std::string* error, const char* text, const std::string& otherwise)
{
    if (error)
        *error = text ? text : otherwise;
}

// A plain file name is first looked for beside the program, as the
// program's $ORIGIN search path would, also where no such path was built in.
std::string BesideProgram(const std::string& file)
{
    if (file.find('/') != std::string::npos)
        return {};
    const auto candidate = detail::ProgramPath().parent_path() / file;
    std::error_code ec;
    if (!candidate.is_absolute() || !std::filesystem::is_regular_file(candidate, ec))
        return {};
    return candidate.string();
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
    const std::string beside = BesideProgram(file);
    const std::string& path = beside.empty() ? file : beside;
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
