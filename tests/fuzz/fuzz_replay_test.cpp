// Replays every fuzz target's seed corpus and every input that once broke a
// target (regressions/<target>/) through the target's check, in every build.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

// Each row of the table below ties a folder name to a check, and the parameterised test runs once
// per row. A run walks the row's folders under VLK_FUZZ_INPUTS and hands each file's bytes to the
// check, where an empty text means a pass. The name serves both as the folder and as the test's
// suffix, so it must be unique and hold only letters, digits and underscores.
struct Target {
    const char* name;
    std::string (*check)(fuzzcheck::Input);
};

const Target kTargets[] = {
    {"parameter_file_fuzzer", fuzzcheck::CheckParameterFile},
    {"hub_frame_fuzzer", fuzzcheck::CheckHubFrame},
    {"line_send_fuzzer", fuzzcheck::CheckLineSendFrame},
    {"link_answer_fuzzer", fuzzcheck::CheckLinkAnswer},
    {"device_answer_fuzzer", fuzzcheck::CheckDeviceAnswer},
    {"palm_database_fuzzer", fuzzcheck::CheckPalmDatabase},
    {"key_file_fuzzer", fuzzcheck::CheckKeyFile},
    {"zekctl_arguments_fuzzer", fuzzcheck::CheckZekctlArguments},
    {"password_file_fuzzer", fuzzcheck::CheckPasswordFile},
    {"extra_ports_fuzzer", fuzzcheck::CheckExtraPorts},
    {"relay_request_fuzzer", fuzzcheck::CheckRelayRequests},
    {"frame_pipe_fuzzer", fuzzcheck::CheckFramePipe},
    {"edit_value_fuzzer", fuzzcheck::CheckEditRowValue},
    {"process_records_fuzzer", fuzzcheck::CheckProcessRecords},
    {"object_name_fuzzer", fuzzcheck::CheckObjectName},
    {"tty_ports_fuzzer", fuzzcheck::CheckTtyPorts},
    {"print_settings_fuzzer", fuzzcheck::CheckPrintSettings},
    {"placement_fuzzer", fuzzcheck::CheckPlacements},
};

// Stream buffer iterators skip no whitespace, so the check gets the exact bytes; a file that can't
// be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, KeepTheTargetsProperty)
{
    const fs::path root = VLK_FUZZ_INPUTS;
    const Target& target = GetParam();
    bool seeded = false;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = root / folder / target.name;
        // A target without regressions has no such folder, which is no failure; a missing corpus
        // shows up in the last expectation.
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // Markdown files are notes beside the inputs, not inputs.
            if (!entry.is_regular_file() || entry.path().extension() == ".md")
                continue;
            SCOPED_TRACE(entry.path().string());
            const auto bytes = ReadFile(entry.path());
            // EXPECT rather than ASSERT, so one broken input doesn't hide those after it.
            EXPECT_EQ(target.check(bytes), "");
            // Regression files alone leave this false.
            seeded = seeded || std::string(folder) == "corpus";
        }
    }
    EXPECT_TRUE(seeded) << "the seed corpus of " << target.name << " is missing";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
