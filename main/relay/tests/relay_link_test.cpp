// CRelayLink, the main program's relay connection, against the whole chain
// (a private bus, the frame hub and the serial line server by activation,
// relay-sim on a pseudo-terminal, the client libraries loaded by name): the
// exchanges that each operation makes on the line, as relay-sim tells them.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "relay/relay_link.h"
#include "rpc_zek/zek_variant.h"
#include "testsupport/chain_fixture.h"

namespace zek {
namespace {

using Procedures = std::vector<std::uint16_t>;
constexpr std::uint16_t kIdentify = kProcIdentify;
constexpr std::uint16_t kRead = kProcReadParameter;
constexpr std::uint16_t kWrite = kProcWriteParameter;
constexpr std::uint16_t kTrip = kProcReadTripValues;
constexpr std::uint16_t kInfo = kProcReadDeviceInfo;

// A type-3 block of the relay (its checksum right for type 3).
constexpr const char* kRelayBlock = "1400062e1f0603040000000000000074";

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "relay_link_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class RelayLinkExchanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        road_ = std::make_unique<chain::Chain>(chain::Relay{24, {"--hardware", "3", "--block", kRelayBlock}});
        ASSERT_TRUE(road_->ConnectLine());
        link_ = std::make_unique<CRelayLink>();
        QObject::connect(link_.get(), &CRelayLink::ParametersRead, [this](const CReadReport& r) { read_ = r; });
    }

    void TearDown() override { link_.reset(); }

    // Runs the operation to its end; the procedures of the requests that
    // reached the relay meanwhile.
    Procedures Exchanges(const std::function<void()>& operation)
    {
        road_->TakeRequests();
        operation();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !link_->busy(); }, 60000));
        return road_->TakeRequests();
    }

    Procedures Connect()
    {
        const Procedures made = Exchanges([this] { link_->Connect(); });
        EXPECT_TRUE(link_->connected());
        EXPECT_EQ(link_->hardware_type(), 3);
        return made;
    }

    Procedures Read(ReadBlockResult expected = ReadBlockResult::Ok)
    {
        const Procedures made = Exchanges([this] { link_->ReadParameters(); });
        EXPECT_EQ(read_.result, expected);
        return made;
    }

    // Connect, then read: what the user's connect and first look at the parameters make.
    Procedures ConnectAndRead()
    {
        Procedures made = Connect();
        const Procedures read = Read();
        made.insert(made.end(), read.begin(), read.end());
        return made;
    }

    std::unique_ptr<chain::Chain> road_;
    std::unique_ptr<CRelayLink> link_;
    CReadReport read_;
};

// Connect and read ask the relay once for each answer: the identification,
// the connection test (trip values), the device information, the block. A
// write, a failed call and a new connection make the device information
// be asked for again; nothing else is asked twice.
TEST_F(RelayLinkExchanges, ConnectAndReadAskEachAnswerOnceAndAWriteOrReconnectAsksAgain)
{
    // The first connection on this line tries Callwire8 first, which the
    // program-24 relay refuses at its identification.
    EXPECT_EQ(ConnectAndRead(), (Procedures{kIdentify, kIdentify, kTrip, kInfo, kRead}));
    EXPECT_EQ(read_.block.hardware_type, 3);
    EXPECT_EQ(Exchanges([this] { link_->ReadTripValues(); }), Procedures{kTrip});

    // The write's record has its block as found from the read; the
    // read-back asks for the device information again.
    vlk::dt_parameter changed = read_.block;
    changed.block[2] = 12;
    EXPECT_EQ(Exchanges([&] { link_->WriteParameters(changed, read_.block); }), (Procedures{kWrite, kInfo, kRead}));
    EXPECT_EQ(Read(), Procedures{kRead});
    EXPECT_EQ(read_.block.block[2], 12);

    // A new connection asks everything again, with the library remembered.
    EXPECT_EQ(Exchanges([this] { link_->Disconnect(); }), Procedures{});
    EXPECT_EQ(ConnectAndRead(), (Procedures{kIdentify, kTrip, kInfo, kRead}));

    // A call that failed: the relay that answers next may be another one.
    road_->Control("silent on");
    EXPECT_EQ(Read(ReadBlockResult::ReadFailed), (Procedures{kRead, kRead, kRead}));
    road_->Control("silent off");
    EXPECT_EQ(Read(), (Procedures{kInfo, kRead}));
}

}  // namespace
}  // namespace zek
