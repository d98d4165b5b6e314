// linetap between a server-side device and a relay-side pty: bytes pass
// unchanged both ways and each chunk is printed in hex with its direction.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

// Collects up to count bytes within 20 seconds. At the deadline it returns what it has, so the
// caller's comparison shows the missing bytes.
Bytes ReadExactly(int fd, std::size_t count)
{
    Bytes out;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        // Short waits of 100 ms let the loop look at the deadline again when nothing arrives.
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        unsigned char buf[256];
        // The limit keeps bytes beyond count in the line for a later read.
        const ssize_t n = read(fd, buf, std::min(sizeof buf, count - out.size()));
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
    return out;
}

TEST(LineTap, PassesAndPrintsBothDirections)
{
    testsupport::TempDir dir;
    testsupport::PtyPair relay;
    const fs::path out = dir.path() / "tap.out";
    testsupport::ChildProcess tap({(testsupport::BuildBin() / "linetap").string(), "--to", relay.slave_path(),
                                   "--path-file", (dir.path() / "path").string()},
                                  {}, out, dir.path() / "tap.err");
    // linetap renames the path file into place, so once it exists its content is complete.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return fs::exists(dir.path() / "path"); }));
    std::string server_path;
    std::getline(std::ifstream(dir.path() / "path"), server_path);
    const int server = open(server_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(server, 0);

    // The 0x0A would become two bytes on a line that still translates line breaks, and the 0x00
    // would cut short anything handled as a C string.
    const Bytes request{0x6A, 0x6A, 0x00, 0x0A};
    ASSERT_EQ(write(server, request.data(), request.size()), 4);
    EXPECT_EQ(relay.ReadMasterExactly(request.size(), 20s), request);
    const Bytes answer{0x6A, 0x4B, 0xFF};
    ASSERT_TRUE(relay.WriteMaster(answer));
    EXPECT_EQ(ReadExactly(server, answer.size()), answer);

    // The file is written by another process, hence the polling. Each message must have been read
    // as one chunk, since a split one would be printed on two lines.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const std::string text = testsupport::ReadFile(out);
        return text.find("> 6a 6a 00 0a\n") != std::string::npos && text.find("< 6a 4b ff\n") != std::string::npos;
    })) << testsupport::ReadFile(out);
    EXPECT_TRUE(testsupport::ReadFile(out).starts_with(server_path + "\n"));

    // linetap keeps its own slave descriptor open, so this close is no hang-up to it and it goes
    // on running until the signal.
    close(server);
    tap.Signal(SIGTERM);
    // linetap blocks SIGTERM and reads it from a descriptor, so it returns 0 instead of dying with
    // 143.
    EXPECT_EQ(tap.Wait(20s), 0);
}

}  // namespace
