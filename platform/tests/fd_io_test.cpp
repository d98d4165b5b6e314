// Whole reads and writes: short transfers on a pipe, the size bound, and
// the errors of a full device and a pipe nobody reads.
#include "platform/fd_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/unique_fd.h"

namespace {

struct Pipe {
    Pipe()
    {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        read_end.reset(fds[0]);
        write_end.reset(fds[1]);
    }
    vlk::UniqueFd read_end, write_end;
};

// More than a pipe holds at once goes through in many short writes while a
// reader takes it in pieces; both see every byte.
TEST(FdIo, ShortTransfersOnAPipeCarryEveryByte)
{
    Pipe pipe;
    std::string data(1 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    std::error_code written;
    std::thread writer([&] {
        written = vlk::WriteAll(pipe.write_end.get(), data);
        pipe.write_end.reset();
    });
    std::string head(1000, '\0');
    std::size_t got = 0;
    EXPECT_FALSE(vlk::ReadUpTo(pipe.read_end.get(), head.data(), head.size(), got));
    EXPECT_EQ(got, head.size());
    std::string rest;
    EXPECT_FALSE(vlk::ReadAll(pipe.read_end.get(), rest, data.size()));
    writer.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(head + rest, data);

    // At the end of the file: fewer bytes and no error.
    std::size_t none = 1;
    EXPECT_FALSE(vlk::ReadUpTo(pipe.read_end.get(), head.data(), head.size(), none));
    EXPECT_EQ(none, 0u);
}

TEST(FdIo, ReadAllRefusesMoreThanItsBound)
{
    Pipe pipe;
    ASSERT_FALSE(vlk::WriteAll(pipe.write_end.get(), std::string(100, 'x')));
    pipe.write_end.reset();
    std::string out;
    EXPECT_EQ(vlk::ReadAll(pipe.read_end.get(), out, 99), std::errc::file_too_large);
    EXPECT_LE(out.size(), 99u);
}

TEST(FdIo, WriteErrorsAreTheSystemsOwn)
{
    const vlk::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    EXPECT_EQ(vlk::WriteAll(full.get(), "x"), std::errc::no_space_on_device);

    Pipe pipe;
    pipe.read_end.reset();
    struct sigaction ignore {}, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    EXPECT_EQ(vlk::WriteAll(pipe.write_end.get(), "x"), std::errc::broken_pipe);
    ::sigaction(SIGPIPE, &previous, nullptr);

    EXPECT_EQ(vlk::WriteAll(-1, "x"), std::errc::bad_file_descriptor);
    std::size_t got = 0;
    char byte = 0;
    EXPECT_EQ(vlk::ReadUpTo(-1, &byte, 1, got), std::errc::bad_file_descriptor);
    EXPECT_FALSE(vlk::WriteAll(-1, ""));  // nothing to write is done at once
}

}  // namespace
