// Frame blocks in their bus form (qay) on a private bus: what the whole-array
// path writes, a reader of single elements reads, and the other way round,
// byte for byte, from an empty array to the largest block.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <numeric>

#include "dbus/bus_frame.h"
#include "testsupport/testsupport.h"

namespace {

constexpr const char* kName = "com.vlk.test.ByteArrays";
constexpr const char* kPath = "/Echo";
constexpr const char* kInterface = "com.vlk.test.Echo";

// A frame block with `length` payload bytes of a pattern that tells every
// position apart from its neighbours; the rest of the data stays zero.
framequeue::FrameBlock Block(std::uint32_t length)
{
    framequeue::FrameBlock block;
    block.address = 0x12345678;
    block.length = length;
    for (std::uint32_t i = 0; i < length; ++i)
        block.data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return block;
}

// The frame as a plain D-Bus peer writes it: the struct, the type word, then
// the array one byte at a time.
void AppendByElement(sdbus::Message& message, const vlkbus::BusFrame& frame)
{
    message.openStruct("qay");
    message << frame.get<0>();
    message.openContainer("y");
    for (const std::uint8_t byte : frame.get<1>())
        message << byte;
    message.closeContainer();
    message.closeStruct();
}

vlkbus::BusFrame ReadByElement(sdbus::Message& message)
{
    vlkbus::BusFrame frame;
    message.enterStruct("qay");
    message >> frame.get<0>();
    message.enterContainer("y");
    std::uint8_t byte = 0;
    while (message >> byte)
        frame.get<1>().push_back(byte);
    message.clearFlags();
    message.exitContainer();
    message.exitStruct();
    return frame;
}

class ByteArraysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
        server_connection_->requestName(kName);
        object_ = sdbus::createObject(*server_connection_, kPath);
        // The whole-array path, as the servers' generated glue takes it.
        object_->registerMethod("Echo").onInterface(kInterface).implementedAs(
            [](const vlkbus::BusFrame& frame) { return frame; });
        // A peer that reads and writes single elements.
        object_->registerMethod(kInterface, "EchoByElement", "(qay)", "(qay)", [](sdbus::MethodCall call) {
            const vlkbus::BusFrame frame = ReadByElement(call);
            auto reply = call.createReply();
            AppendByElement(reply, frame);
            reply.send();
        });
        object_->finishRegistration();
        server_connection_->enterEventLoopAsync();

        client_connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
        proxy_ = sdbus::createProxy(*client_connection_, kName, kPath);
    }

    void TearDown() override
    {
        proxy_.reset();
        server_connection_->leaveEventLoop();
    }

public:
    // Our path to our path.
    vlkbus::BusFrame Echo(const vlkbus::BusFrame& frame)
    {
        vlkbus::BusFrame back;
        proxy_->callMethod("Echo").onInterface(kInterface).withArguments(frame).storeResultsTo(back);
        return back;
    }

    // A plain peer calling our path.
    vlkbus::BusFrame EchoFromPlainCaller(const vlkbus::BusFrame& frame)
    {
        auto call = proxy_->createMethodCall(kInterface, "Echo");
        AppendByElement(call, frame);
        auto reply = proxy_->callMethod(call);
        return ReadByElement(reply);
    }

    // Our path calling a plain peer.
    vlkbus::BusFrame EchoThroughPlainPeer(const vlkbus::BusFrame& frame)
    {
        vlkbus::BusFrame back;
        proxy_->callMethod("EchoByElement").onInterface(kInterface).withArguments(frame).storeResultsTo(back);
        return back;
    }

protected:
    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
    std::unique_ptr<sdbus::IConnection> server_connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::unique_ptr<sdbus::IConnection> client_connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
};

TEST_F(ByteArraysTest, FrameBlocksCrossEveryPairingOfReaderAndWriterByteExact)
{
    using Path = vlkbus::BusFrame (ByteArraysTest::*)(const vlkbus::BusFrame&);
    const std::pair<const char*, Path> paths[] = {
        {"whole arrays both ways", &ByteArraysTest::Echo},
        {"plain caller", &ByteArraysTest::EchoFromPlainCaller},
        {"plain peer", &ByteArraysTest::EchoThroughPlainPeer},
    };
    for (const std::uint32_t length : {0u, 1u, 14u, static_cast<std::uint32_t>(framequeue::kFrameDataSize)}) {
        const framequeue::FrameBlock block = Block(length);
        for (const auto& [label, path] : paths) {
            SCOPED_TRACE(std::string(label) + ", payload " + std::to_string(length));
            const vlkbus::BusFrame back = (this->*path)(vlkbus::ToBusFrame(block));
            EXPECT_EQ(back.get<0>(), framequeue::kFrameTypeWord);
            ASSERT_EQ(back.get<1>().size(), framequeue::kFrameBlockSize);
            const auto image = block.ToBytes();
            EXPECT_TRUE(std::equal(image.begin(), image.end(), back.get<1>().begin()));
            const auto taken = vlkbus::FrameFromBus(back);
            ASSERT_TRUE(taken.has_value());
            EXPECT_EQ(taken->length, length);
        }
    }
}

TEST_F(ByteArraysTest, ArraysOfAnySizeKeepTheirLengthAndBytes)
{
    // No frame at all (what a receive method answers without one), a block
    // one byte short, and an array longer than any block.
    for (const std::size_t size : {std::size_t{0}, framequeue::kFrameBlockSize - 1, std::size_t{70000}}) {
        std::vector<std::uint8_t> bytes(size);
        std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
        const vlkbus::BusFrame frame(std::uint16_t{0x1234}, bytes);
        for (const auto& back : {Echo(frame), EchoFromPlainCaller(frame), EchoThroughPlainPeer(frame)}) {
            SCOPED_TRACE(size);
            EXPECT_EQ(back.get<0>(), 0x1234);
            EXPECT_EQ(back.get<1>(), bytes);
            EXPECT_FALSE(vlkbus::FrameFromBus(back).has_value());
        }
    }
}

TEST_F(ByteArraysTest, AnArrayOfAnotherTypeIsRefusedAsBefore)
{
    // A caller that sends (qai) where (qay) is expected gets an error reply.
    auto call = proxy_->createMethodCall(kInterface, "Echo");
    call.openStruct("qai");
    call << std::uint16_t{framequeue::kFrameTypeWord};
    call << std::vector<std::int32_t>{1, 2, 3};
    call.closeStruct();
    EXPECT_THROW(proxy_->callMethod(call), sdbus::Error);
}

}  // namespace
