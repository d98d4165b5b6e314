/*
 * Checks private session buses from two sides: through PrivateBus and through sdbus-c++
 * connections opened on the bus's own address. The first test writes a service file once the
 * daemon is up, has the daemon start the service, and follows its name from unowned to owned and
 * back. The second nests two buses to show that names don't cross between them.
 * DBUS_SESSION_BUS_ADDRESS is shared by the whole process, so the nested scopes end the buses in
 * reverse order, each putting back the address it replaced.
 */
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace testsupport {
namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The bus daemon itself answers this call: 1 when it started the service, 2 when the name already
// had an owner.
uint32_t StartServiceByName(const std::string& address, const std::string& name)
{
    auto connection = sdbus::createSessionBusConnectionWithAddress(address);
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    uint32_t reply = 0;
    proxy->callMethod("StartServiceByName")
        .onInterface("org.freedesktop.DBus")
        .withArguments(name, 0u)
        .storeResultsTo(reply);
    return reply;
}

class PrivateBusTest : public ::testing::Test {
protected:
    TestEnvironment env_;
};

TEST_F(PrivateBusTest, ActivatesAServiceFileWrittenAfterTheStart)
{
    PrivateBus bus(env_.service_dir());
    ASSERT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    const std::string name = "vlk.testsupport.Owner" + std::to_string(::getpid());
    const auto env_file = env_.root() / "service-environment";
    std::ofstream(env_.service_dir() / (name + ".service"))
        << "[D-BUS Service]\nName=" << name << "\nExec=" << (BuildBin() / "testsupport-bus-owner").string() << " "
        << name << " " << env_file.string() << "\n";
    EXPECT_FALSE(bus.NameHasOwner(name));
    EXPECT_EQ(bus.NameOwnerPid(name), std::nullopt);

    EXPECT_EQ(StartServiceByName(bus.address(), name), 1u);  // started
    // The service closes its environment file before it requests the name, so once the name is
    // owned the file can be read without another wait.
    ASSERT_TRUE(WaitUntil([&] { return bus.NameHasOwner(name); }));
    const auto owner = bus.NameOwnerPid(name);
    ASSERT_TRUE(owner);
    EXPECT_NE(*owner, ::getpid());

    // The service talks to this bus and sees the test's isolated folders.
    const std::string environment = ReadFile(env_file);
    EXPECT_NE(environment.find("DBUS_SESSION_BUS_ADDRESS=" + bus.address() + "\n"), std::string::npos) << environment;
    EXPECT_NE(environment.find("XDG_RUNTIME_DIR=" + env_.runtime_dir().string() + "\n"), std::string::npos);

    ::kill(*owner, SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return !bus.NameHasOwner(name); }));
}

TEST_F(PrivateBusTest, BusesAreIsolatedAndTheAddressIsRestored)
{
    const std::string outer_address = Env("DBUS_SESSION_BUS_ADDRESS");
    const std::string name = "vlk.testsupport.Isolated" + std::to_string(::getpid());
    TempDir other_services;
    pid_t inner_pid;
    {
        PrivateBus first(env_.service_dir());
        auto connection = sdbus::createSessionBusConnectionWithAddress(first.address());
        connection->requestName(name);
        EXPECT_TRUE(first.NameHasOwner(name));
        {
            PrivateBus second(other_services.path());
            inner_pid = second.daemon_pid();
            EXPECT_NE(second.address(), first.address());
            EXPECT_FALSE(second.NameHasOwner(name));
        }
        EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), first.address());
        // Signal 0 only asks whether the process exists. A daemon that had ended but was not yet
        // reaped would still be found, so ESRCH proves both.
        EXPECT_EQ(::kill(inner_pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
    EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), outer_address);
}

}  // namespace
}  // namespace testsupport
