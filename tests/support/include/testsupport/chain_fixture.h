#pragma once
// The whole chain for end-to-end tests and benchmarks: a private bus with the
// frame hub and the serial line server registered for activation, the hub's
// default mapping set to the serial line server, relay-sim on a
// pseudo-terminal listed as the server's extra port, and device client
// libraries loaded by name. No GoogleTest here: a set-up step that fails
// throws std::runtime_error (a test reports it as its failure).
//
// The extra port is a symbolic link to relay-sim's pseudo-terminal, so that
// a relay started anew (on a new pseudo-terminal) is found at the same port
// index by a serial line server that listed its ports before.

#include <sdbus-c++/sdbus-c++.h>

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbus/clients.h"
#include "platform/dynamic_library.h"
#include "rpc_zek/dt_rpc_zek.h"
#include "testsupport/testsupport.h"

namespace chain {

// Settings of the simulated relay (relay-sim options).
struct Relay {
    int program = 24;
    std::vector<std::string> extra_args;  // e.g. {"--block", "..."}
};

// relay-sim on a pseudo-terminal of its own, with its control FIFO and its
// store file in folder (file names start with name). Stopped by its pid.
class RelaySim {
public:
    RelaySim(const Relay& relay, const std::filesystem::path& folder, const std::string& name);
    ~RelaySim();
    RelaySim(const RelaySim&) = delete;
    RelaySim& operator=(const RelaySim&) = delete;

    // The device path that the line server (or a direct writer) opens.
    const std::string& line_path() const { return line_path_; }
    pid_t pid() const { return process_->pid(); }
    // A change of the relay's fault modes ("silent on", "status 5", ...).
    void Control(const std::string& command) const;
    // The block relay-sim keeps in its store file.
    std::array<std::uint8_t, 16> StoredBlock() const;
    // The procedures of the request frames that reached the relay since the
    // last call (or the start), in their order: the exchanges on the line.
    std::vector<std::uint16_t> TakeRequests();
    // Waits up to the bound for relay-sim to end by itself; its exit status.
    std::optional<int> WaitForEnd(std::chrono::milliseconds bound) const { return process_->Wait(bound); }

private:
    std::filesystem::path control_;
    std::filesystem::path store_;
    std::filesystem::path requests_;
    std::size_t requests_taken_ = 0;  // lines of requests_ that TakeRequests returned
    std::string line_path_;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

// A device client library loaded by name and one client it made, opened
// with the request and answer addresses given.
class LoadedClient {
public:
    explicit LoadedClient(const std::string& library_file, std::uint16_t request_address = 100,
                          std::uint16_t answer_address = 101);
    ~LoadedClient();
    dt_rpc_zek* operator->() const { return client_.get(); }
    bool ok() const { return client_ != nullptr; }

private:
    std::unique_ptr<vlk::DynamicLibrary> library_;
    std::unique_ptr<dt_rpc_zek> client_;
};

class Chain {
public:
    explicit Chain(const Relay& relay);
    ~Chain();

    // Opens the relay's line in the serial line server (activating it).
    bool ConnectLine();
    // Lists these port names (network ports in front of the relay's line)
    // as extra ports after the relay's line; ConnectExtraPort opens the
    // n-th extra port (0: the relay's line), listing them anew in a server
    // that runs.
    void AddExtraPorts(const std::vector<std::string>& ports);
    bool ConnectExtraPort(std::size_t n);
    // A change of the relay's fault modes ("silent on", "status 5", ...).
    void Control(const std::string& command) { relay_->Control(command); }
    std::unique_ptr<LoadedClient> Load(const std::string& library_file, std::uint16_t request_address = 100,
                                       std::uint16_t answer_address = 101) const;
    // Starts a new relay-sim on a new pseudo-terminal behind the extra port;
    // the present one is stopped first if it still runs.
    void RestartRelay(const Relay& relay);
    // The process that owns a server's bus name now, if any.
    std::optional<pid_t> ServerPid(const char* bus_name) const { return bus_.NameOwnerPid(bus_name); }

    const testsupport::TestEnvironment& env() const { return env_; }
    const testsupport::PrivateBus& bus() const { return bus_; }
    const RelaySim& relay() const { return *relay_; }
    // The requests that reached the present relay since the last call (RelaySim::TakeRequests).
    std::vector<std::uint16_t> TakeRequests() { return relay_->TakeRequests(); }
    sdbus::IConnection& connection() { return *connection_; }
    // The block relay-sim keeps in its store file.
    std::array<std::uint8_t, 16> StoredBlock() const { return relay_->StoredBlock(); }

private:
    void StartRelay(const Relay& relay);
    void StopServer(const char* name);

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_;
    std::filesystem::path line_link_;  // the extra port: a link to relay-sim's pseudo-terminal
    int relay_starts_ = 0;
    std::unique_ptr<RelaySim> relay_;
    std::unique_ptr<sdbus::IConnection> connection_;
};

// A monitor of the frame hub on two addresses, with its own event.
class Monitor {
public:
    Monitor(sdbus::IConnection& connection, std::int32_t id, std::int32_t address1, std::int32_t address2);
    ~Monitor();
    bool started() const { return started_; }
    // Every block waiting for the monitor now.
    std::vector<framequeue::FrameBlock> Drain();

private:
    vlkbus::HubClient hub_;
    std::int32_t id_;
    std::string event_name_;
    bool started_ = false;
};

}  // namespace chain
