#pragma once
// The bus daemon's own calls, in one place: who owns a name, which process
// that is, starting a server by its name, reading the service folders again,
// and a watcher of one name's owner. Every other module asks the daemon
// through this unit; none names the daemon itself.
//
// Each call is bounded: by its deadline where it takes one, else by the
// method-call time-out of the connection. A failed call answers with an
// empty value (or StartResult) and, when asked for, the bus's error in words
// ("<D-Bus error name>: <message>"); nothing here throws.
//
// A BusDaemon is used by one thread at a time, as its connection is. A
// NameWatch's handler runs on the thread that serves the connection.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace vlk {

// How a start by name ended.
enum class StartResult {
    Started,         // the bus started the program, which took the name
    AlreadyRunning,  // the name had an owner before
    NotActivatable,  // no service file names it
    TimedOut,        // no owner before the deadline
    Failed,          // the program could not be started, ended before it took the name, or the bus failed
};

// "started", "already running", ...: for messages and logs.
const char* StartResultText(StartResult result);

// True when the name has an owner after the start.
constexpr bool Runs(StartResult result)
{
    return result == StartResult::Started || result == StartResult::AlreadyRunning;
}

// What a D-Bus error name says, for the errors the daemon and the local
// library raise while a call is carried (as against a server's own errors).
enum class BusErrorKind {
    ServiceUnknown,  // no owner and no service file: nothing to start
    SpawnFailed,     // the bus could not start the program, or it ended at once
    NoReply,         // no answer in time
    NameHasNoOwner,  // the name has no owner
    OtherBusError,   // another error of the daemon or of the local library
    ServerError,     // none of these: the called server's own error
};

BusErrorKind BusErrorKindOf(std::string_view error_name);

class BusDaemon {
public:
    using Clock = std::chrono::steady_clock;

    // Not owned: the connection outlives the BusDaemon.
    explicit BusDaemon(sdbus::IConnection& connection);
    ~BusDaemon();
    BusDaemon(const BusDaemon&) = delete;
    BusDaemon& operator=(const BusDaemon&) = delete;

    // Whether the name has an owner now; nothing when the bus cannot tell.
    std::optional<bool> NameHasOwner(const std::string& name, std::string* error = nullptr);
    // The process owning the name; nothing for a name without owner.
    std::optional<pid_t> OwnerPid(const std::string& name, std::string* error = nullptr);
    // The unique name (":1.42") of the connection owning the name.
    std::optional<std::string> NameOwner(const std::string& name, std::string* error = nullptr);
    // The names the bus can start.
    std::optional<std::vector<std::string>> ActivatableNames(std::string* error = nullptr);

    // Starts the program that serves the name, unless it runs, and waits
    // until it owns the name or the deadline passes. The daemon answers a
    // start once the program has taken the name.
    StartResult StartByName(const std::string& name, Clock::time_point deadline, std::string* error = nullptr);

    // Asks the daemon to read its configuration and service folders again.
    bool ReloadConfig(std::string* error = nullptr);

private:
    std::unique_ptr<sdbus::IProxy> proxy_;  // null when it could not be made
    std::string proxy_error_;               // then: why
};

// One name's owner as it changes: one match rule for that name (arg0), so
// the changes of other names never reach the handler.
class NameWatch {
public:
    struct Change {
        std::string name;
        std::string old_owner;  // empty: the name had no owner
        std::string new_owner;  // empty: the name has none now
    };
    using Handler = std::function<void(const Change& change)>;

    // Adds the match rule on the connection (a call to the daemon, bounded
    // by the connection's time-out); null, with the error, when the name
    // is no bus name, the handler is empty or the rule could not be added. The watch must not
    // outlive the connection, and is not destroyed from its own handler.
    static std::unique_ptr<NameWatch> Create(sdbus::IConnection& connection, const std::string& name,
                                             Handler handler, std::string* error = nullptr);
    ~NameWatch();
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;

    const std::string& name() const { return name_; }

private:
    explicit NameWatch(std::string name) : name_(std::move(name)) {}

    std::string name_;
    std::unique_ptr<void, std::function<void(void*)>> slot_;  // the match rule; removed with it
};

}  // namespace vlk
