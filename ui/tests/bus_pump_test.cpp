/*
 * Checks that CBusPump serves a D-Bus connection from the Qt event loop. In the first test,
 * threads make blocking calls over a private bus while the main thread runs the loop; in the
 * second, the bus daemon is killed under a running loop. Both set up the bus and the application
 * before they open a connection and attach the pump.
 */
#include "ui/bus_pump.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <signal.h>

#include <atomic>
#include <thread>

#include "testsupport/testsupport.h"

namespace {

// Calls made from other threads are served one at a time on the thread that
// runs the Qt loop, and replies reach the callers.
TEST(BusPump, ServesCallsOnTheMainThread)
{
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(env.service_dir());
    int argc = 0;
    QCoreApplication app(argc, nullptr);

    auto connection = sdbus::createSessionBusConnection("com.vlk.PumpTest");
    auto object = sdbus::createObject(*connection, "/Pump");
    const auto main_thread = std::this_thread::get_id();
    std::atomic<int> served_elsewhere{0};
    object->registerMethod("Twice").onInterface("com.vlk.PumpTest").implementedAs([&](std::int32_t v) {
        if (std::this_thread::get_id() != main_thread)
            ++served_elsewhere;
        return 2 * v;
    });
    object->finishRegistration();
    vlk::CBusPump pump(*connection);

    constexpr int kCallers = 4;
    constexpr int kCalls = 25;
    std::atomic<int> right_answers{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            // Each caller has a connection of its own, so its blocking call waits for the main
            // loop and not for another caller.
            auto own = sdbus::createSessionBusConnection();
            auto proxy = sdbus::createProxy(*own, "com.vlk.PumpTest", "/Pump");
            for (int i = 0; i < kCalls; ++i) {
                std::int32_t result = 0;
                // The arguments differ between callers and calls: caller 3 sends 307 in round 7
                // and expects 614, so a mixed-up reply would not be counted.
                proxy->callMethod("Twice").onInterface("com.vlk.PumpTest").withArguments(c * 100 + i).storeResultsTo(result);
                if (result == 2 * (c * 100 + i))
                    ++right_answers;
            }
        });
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Polled on the main thread, so the loop ends once all 4 * 25 = 100 answers are right.
        if (right_answers == kCallers * kCalls)
            app.quit();
    });
    poll.start(5);
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);  // bound, not a measurement
    app.exec();
    // The threads use local variables by reference, and destroying an unjoined std::thread would
    // terminate the program.
    for (auto& t : callers)
        t.join();

    EXPECT_EQ(right_answers, kCallers * kCalls);
    EXPECT_EQ(served_elsewhere, 0);
}

// A bus that goes away ends the loop with status 1 instead of throwing
// through it.
TEST(BusPump, LostBusEndsTheLoopWithStatusOne)
{
    testsupport::TestEnvironment env;
    auto bus = std::make_unique<testsupport::PrivateBus>(env.service_dir());
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    auto connection = sdbus::createSessionBusConnection();
    vlk::CBusPump pump(*connection);

    QTimer::singleShot(50, [&] { kill(bus->daemon_pid(), SIGKILL); });
    // Status 2 tells a timeout apart from the expected 1.
    QTimer::singleShot(20000, &app, [&] { app.exit(2); });  // bound, not a measurement
    EXPECT_EQ(app.exec(), 1);
}

}  // namespace
