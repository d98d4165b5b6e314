// A PC parameter file that is being saved when the saving process is killed
// is either the old file or the new one, never a torn mixture: a child
// process saves two sets in turn and is killed with SIGKILL many times.

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "model/parameter_file.h"
#include "saved_sets.h"
#include "testsupport/testsupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AppendLe32(Bytes& out, std::int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
}

// The file a set makes, written out by hand: tag, block, and for "002" the
// range type and the hardware type.
Bytes FileImage(const vlk::dt_parameter& p)
{
    Bytes out = {'0', '0', static_cast<std::uint8_t>(p.range_type != 0 ? '2' : '1'), 0};
    for (const std::uint8_t b : p.block)
        out.push_back(b);
    if (p.range_type != 0) {
        AppendLe32(out, p.range_type);
        AppendLe32(out, p.hardware_type);
    }
    return out;
}

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char two[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    return out.empty() ? "(empty)" : out;
}

TEST(ParameterFileSave, AKilledSaveLeavesTheOldOrTheNewFileNeverATornOne)
{
    constexpr int kKills = 40;
    testsupport::TempDir dir;
    const auto path = dir.path() / "set.zek";
    const auto sets = saved_sets::Sets();
    const Bytes images[2] = {FileImage(sets[0]), FileImage(sets[1])};
    const auto whole = [&](const Bytes& bytes) { return bytes == images[0] || bytes == images[1]; };
    ASSERT_EQ(vlk::WriteParameterFile(path, sets[0]), vlk::ParameterFileWrite::Ok);

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Bytes before = ReadBytes(path);
        testsupport::ChildProcess saver({(testsupport::BuildBin() / "e2e-parameter-saver").string(), path.string()});
        // Readers meanwhile see whole files too.
        Bytes seen;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            seen = ReadBytes(path);
            return !whole(seen) || seen != before;
        })) << "the saver does not save";
        ASSERT_TRUE(whole(seen)) << "read while saving: " << Hex(seen);

        saver.Signal(SIGKILL);
        ASSERT_EQ(saver.Wait(std::chrono::seconds(20)), 128 + SIGKILL) << "the saver ended before it was killed";
        const Bytes after = ReadBytes(path);
        ASSERT_TRUE(whole(after)) << Hex(after);

        vlk::dt_parameter read;
        ASSERT_EQ(vlk::ReadParameterFile(path, read), vlk::ParameterFileRead::Ok);
        EXPECT_EQ(read.block, after == images[0] ? sets[0].block : sets[1].block);
    }
}

}  // namespace
