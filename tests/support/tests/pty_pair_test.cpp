#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

namespace testsupport {
namespace {

// The bytes that wait to be read on fd.
int Waiting(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

std::vector<unsigned char> AllByteValues()
{
    std::vector<unsigned char> bytes(256);
    // The counter is an int because an unsigned char wraps from 255 to 0 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// Raw mode matters: CR/LF translation, XON/XOFF, interrupt and erase
// characters would each change some byte on the way.
TEST(PtyPair, CarriesEveryByteValueUnchangedBothWays)
{
    PtyPair pty;
    const auto bytes = AllByteValues();
    ASSERT_EQ(::write(pty.slave_fd(), bytes.data(), bytes.size()), 256);
    EXPECT_EQ(pty.ReadMasterExactly(256, std::chrono::seconds(20)), bytes);

    ASSERT_TRUE(pty.WriteMaster(bytes));
    std::vector<unsigned char> back;
    // One read may return only part of the 256 bytes, so they are gathered over several polls; the
    // slave is non-blocking so that an empty read returns to WaitUntil.
    ASSERT_TRUE(WaitUntil([&] {
        unsigned char buf[256];
        ::fcntl(pty.slave_fd(), F_SETFL, O_NONBLOCK);
        const ssize_t n = ::read(pty.slave_fd(), buf, sizeof buf);
        if (n > 0)
            back.insert(back.end(), buf, buf + n);
        return back.size() >= 256;
    }));
    EXPECT_EQ(back, bytes);
}

TEST(PtyPair, ReadMasterExactlyGathersPiecesAndStopsAtTheCount)
{
    PtyPair pty;
    std::thread writer([&] {
        for (unsigned char piece = 0; piece < 10; ++piece) {
            const unsigned char two[2] = {piece, piece};
            ASSERT_EQ(::write(pty.slave_fd(), two, 2), 2);
            // Each piece arrives on its own while the reader still wants more
            // (15 of the first 16 bytes): the next follows once it is taken.
            if (2 * (piece + 1) < 15) {
                EXPECT_TRUE(WaitUntil([&] { return Waiting(pty.master_fd()) == 0; })) << "piece " << int(piece);
            }
        }
    });
    const auto first = pty.ReadMasterExactly(15, std::chrono::seconds(20));
    writer.join();
    ASSERT_EQ(first.size(), 15u);
    EXPECT_EQ(first[14], 7);
    const auto rest = pty.ReadMasterExactly(5, std::chrono::seconds(20));
    EXPECT_EQ(rest, (std::vector<unsigned char>{7, 8, 8, 9, 9}));
}

TEST(PtyPair, ReadsReturnEmptyWhenNothingCame)
{
    PtyPair pty;
    EXPECT_TRUE(pty.ReadMaster(16, std::chrono::milliseconds(20)).empty());
    EXPECT_TRUE(pty.ReadMasterExactly(16, std::chrono::milliseconds(20)).empty());
    pty.CloseSlave();
    EXPECT_TRUE(pty.ReadMaster(16, std::chrono::milliseconds(20)).empty());
}

TEST(PtyPair, ClosingTheMasterHangsUpTheProcessThatOpenedTheSlavePath)
{
    PtyPair pty;
    const int line = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    pty.CloseSlave();
    pty.CloseMaster();
    pollfd pfd{line, POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 20000), 1);
    // poll reports POLLHUP even though only POLLIN was asked for.
    EXPECT_TRUE(pfd.revents & POLLHUP);
    ::close(line);
}

}  // namespace
}  // namespace testsupport
