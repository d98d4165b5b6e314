#pragma once
// Runs the real zekctl binary, and what its tests share.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace zekctl_test {

// Never lets zekctl reach a terminal: every password comes from a file.
inline testsupport::RunResult Zekctl(std::vector<std::string> args, const std::string& stdin_text = {})
{
    args.insert(args.begin(), (testsupport::BuildBin() / "zekctl").string());
    return testsupport::Run(args, {}, stdin_text, std::chrono::seconds(120));
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The committed sample: hardware type 3, range W2, every stage on.
inline std::filesystem::path Sample()
{
    return std::filesystem::path(std::getenv("VLK_SOURCE_DIR")) / "tools/zekctl/samples/sample.zek";
}
inline constexpr const char* kSampleHex = "1400062e1f0603040000000000000074";

}  // namespace zekctl_test
