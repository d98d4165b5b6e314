// A program without a version record of its own, linked to libraries with
// and without one. Prints one line per loaded module:
// "<file name>\t<version or ->".
#include "platform/module_version.h"

#include <cstdio>

extern "C" int platform_test_unversioned_value();

int main()
{
    for (const auto& m : vlk::ListLoadedModules())
        std::printf("%s\t%s\n", m.file_name.c_str(), m.version ? vlk::FormatVersion(*m.version).c_str() : "-");
    return platform_test_unversioned_value() == 8 ? 0 : 1;
}
