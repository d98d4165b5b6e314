#pragma once
// dlopen / dlsym, standing in for LoadLibrary / GetProcAddress. Failures
// carry the system's error text.

#include <memory>
#include <string>

namespace vlk {

class DynamicLibrary {
public:
    // Loads with RTLD_NOW. A plain file name is looked for beside the
    // program first (as $ORIGIN would, also in a build tree without such a
    // search path), then as the system loader does. A path that names no
    // regular file (a FIFO, a device) is refused before the loader opens
    // it. Null on failure, the loader's reason in *error.
    static std::unique_ptr<DynamicLibrary> Open(const std::string& file, std::string* error = nullptr);

    ~DynamicLibrary();  // dlclose
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // A symbol that the library defines itself (not one of a library it
    // depends on); null when missing, reason in *error.
    void* Symbol(const char* name, std::string* error = nullptr) const;

    template <typename Fn>
    Fn Function(const char* name, std::string* error = nullptr) const
    {
        return reinterpret_cast<Fn>(Symbol(name, error));
    }

    const std::string& file() const { return file_; }

private:
    DynamicLibrary(void* handle, std::string file);
    void* handle_;
    std::string file_;
};

}  // namespace vlk
