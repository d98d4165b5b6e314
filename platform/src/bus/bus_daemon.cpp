/*
 * Carries calls to the D-Bus daemon and turns their exceptions into empty values, a StartResult or
 * false, with the error's text when wanted. The proxy is made once, in the constructor; when that
 * fails, the stored reason answers the later calls. Plain queries go through Ask under the
 * connection's own time-out, while StartByName spends one deadline over two calls and sorts
 * failures by error name. NameWatch does without the proxy: it puts a match rule on the connection
 * and hands the matching signals to its handler.
 */
#include "platform/bus_daemon.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace vlk {

namespace {

// The daemon is both the bus name and the interface of its calls.
constexpr char kDaemon[] = "org.freedesktop.DBus";
constexpr char kDaemonPath[] = "/org/freedesktop/DBus";

// The replies of StartServiceByName.
constexpr std::uint32_t kStartReplySuccess = 1;
constexpr std::uint32_t kStartReplyAlreadyRunning = 2;

struct ErrorKindRule {
    // Compared with starts_with, so "Spawn." also covers "Spawn.ChildExited" and the like.
    std::string_view name_prefix;  // after "<daemon>.Error."
    BusErrorKind kind;
};

// The first match wins; no prefix here begins another one, so the order of the rows does not
// matter.
constexpr std::array kErrorKinds{
    ErrorKindRule{"ServiceUnknown", BusErrorKind::ServiceUnknown},
    ErrorKindRule{"Spawn.", BusErrorKind::SpawnFailed},
    ErrorKindRule{"NoReply", BusErrorKind::NoReply},
    ErrorKindRule{"Timeout", BusErrorKind::NoReply},
    ErrorKindRule{"TimedOut", BusErrorKind::NoReply},
    ErrorKindRule{"NameHasNoOwner", BusErrorKind::NameHasNoOwner},
};

// The local library's errors from the operating system ("System.Error.E...").
constexpr std::string_view kSystemErrorPrefix = "System.Error.";

// A null error means that the caller wants no text.
void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string ErrorText(const sdbus::Error& failure)
{
    return failure.getName() + ": " + failure.getMessage();
}

// Bus names as a match rule may quote them: the characters of unique and
// well-known names, so that no name can end the quoted value.
bool IsBusNameText(const std::string& name)
{
    constexpr std::size_t kMaxNameBytes = 255;
    return !name.empty() && name.size() <= kMaxNameBytes && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':';
    });
}

// The time left for a call; never zero, which would mean the library's
// default time-out.
std::chrono::microseconds Remaining(BusDaemon::Clock::time_point deadline)
{
    // A deadline 300 ns away is cut to 0 us and a passed one is negative; both become 1 us, so the
    // call times out almost at once instead of waiting for the default.
    return std::max(std::chrono::duration_cast<std::chrono::microseconds>(deadline - BusDaemon::Clock::now()),
                    std::chrono::microseconds(1));
}

}  // namespace

const char* StartResultText(StartResult result)
{
    // Without a default label the compiler can warn when a new result has no text; Failed shares
    // the last return.
    switch (result) {
    case StartResult::Started:
        return "started";
    case StartResult::AlreadyRunning:
        return "already running";
    case StartResult::NotActivatable:
        return "not registered for starting on demand";
    case StartResult::TimedOut:
        return "did not start in time";
    case StartResult::Failed:
        break;
    }
    return "could not be started";
}

BusErrorKind BusErrorKindOf(std::string_view error_name)
{
    // These names lie outside the daemon's prefix and would otherwise count as ServerError.
    if (error_name.starts_with(kSystemErrorPrefix))
        return error_name == "System.Error.ETIMEDOUT" ? BusErrorKind::NoReply : BusErrorKind::OtherBusError;
    const std::string daemon_errors = std::string(kDaemon) + ".Error.";
    if (!error_name.starts_with(daemon_errors))
        return BusErrorKind::ServerError;
    // "org.freedesktop.DBus.Error.Spawn.ChildExited" is now "Spawn.ChildExited" and gives
    // SpawnFailed; "AccessDenied" matches no row and falls through to OtherBusError.
    error_name.remove_prefix(daemon_errors.size());
    for (const ErrorKindRule& rule : kErrorKinds) {
        if (error_name.starts_with(rule.name_prefix))
            return rule.kind;
    }
    return BusErrorKind::OtherBusError;
}

BusDaemon::BusDaemon(sdbus::IConnection& connection)
{
    try {
        proxy_ = sdbus::createProxy(connection, kDaemon, kDaemonPath);
    } catch (const sdbus::Error& failure) {
        proxy_error_ = ErrorText(failure);
    }
}

// Defined here because the header only declares IProxy, and unique_ptr needs the whole type to
// delete it.
BusDaemon::~BusDaemon() = default;

namespace {

// One call to the daemon with one argument and one result; the calls
// without argument pass none.
template <typename Result, typename... Args>
std::optional<Result> Ask(sdbus::IProxy* proxy, const std::string& proxy_error, const char* method,
                          std::string* error, const Args&... args)
{
    if (!proxy) {
        SetError(error, proxy_error);
        return std::nullopt;
    }
    try {
        Result result{};
        // Result fixes the D-Bus type read from the reply; a reply of another type throws as well
        // and ends as an empty value.
        proxy->callMethod(method).onInterface(kDaemon).withArguments(args...).storeResultsTo(result);
        return result;
    } catch (const sdbus::Error& failure) {
        SetError(error, ErrorText(failure));
        return std::nullopt;
    }
}

}  // namespace

std::optional<bool> BusDaemon::NameHasOwner(const std::string& name, std::string* error)
{
    // A name without owner is a plain false here, while OwnerPid and NameOwner get an error for
    // it.
    return Ask<bool>(proxy_.get(), proxy_error_, "NameHasOwner", error, name);
}

std::optional<pid_t> BusDaemon::OwnerPid(const std::string& name, std::string* error)
{
    // The daemon sends the pid as a uint32, so it is read as one and converted afterwards.
    const auto pid = Ask<std::uint32_t>(proxy_.get(), proxy_error_, "GetConnectionUnixProcessID", error, name);
    if (!pid)
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

std::optional<std::string> BusDaemon::NameOwner(const std::string& name, std::string* error)
{
    return Ask<std::string>(proxy_.get(), proxy_error_, "GetNameOwner", error, name);
}

std::optional<std::vector<std::string>> BusDaemon::ActivatableNames(std::string* error)
{
    return Ask<std::vector<std::string>>(proxy_.get(), proxy_error_, "ListActivatableNames", error);
}

StartResult BusDaemon::StartByName(const std::string& name, Clock::time_point deadline, std::string* error)
{
    if (!proxy_) {
        SetError(error, proxy_error_);
        return StartResult::Failed;
    }
    // Checked first because Remaining would still give a passed deadline 1 us and send the call.
    if (Clock::now() >= deadline) {
        SetError(error, "no time left to start " + name);
        return StartResult::TimedOut;
    }
    try {
        bool owned = false;
        proxy_->callMethod("NameHasOwner")
            .onInterface(kDaemon)
            .withTimeout(Remaining(deadline))
            .withArguments(name)
            .storeResultsTo(owned);
        if (owned)
            return StartResult::AlreadyRunning;
        std::uint32_t reply = 0;
        // Remaining is taken anew, so this call gets only what the first one left. The zero is the
        // flags argument and must be a uint32, since the library derives the call's signature
        // ("su") from the C++ types.
        proxy_->callMethod("StartServiceByName")
            .onInterface(kDaemon)
            .withTimeout(Remaining(deadline))
            .withArguments(name, std::uint32_t{0})
            .storeResultsTo(reply);
        if (reply == kStartReplySuccess)
            return StartResult::Started;
        // Another client may have started the program since the ownership query above.
        if (reply == kStartReplyAlreadyRunning)
            return StartResult::AlreadyRunning;
        SetError(error, "unknown reply " + std::to_string(reply) + " to the start of " + name);
        return StartResult::Failed;
    } catch (const sdbus::Error& failure) {
        SetError(error, ErrorText(failure));
        // SpawnFailed has no case of its own: it takes the default and gives Failed while time is
        // left.
        switch (BusErrorKindOf(failure.getName())) {
        case BusErrorKind::ServiceUnknown:
            return StartResult::NotActivatable;
        case BusErrorKind::NoReply:
            return StartResult::TimedOut;
        default:
            // A time-out the library names otherwise is still one.
            return Clock::now() >= deadline ? StartResult::TimedOut : StartResult::Failed;
        }
    }
}

bool BusDaemon::ReloadConfig(std::string* error)
{
    if (!proxy_) {
        SetError(error, proxy_error_);
        return false;
    }
    try {
        // With no result to store, the library sends the call when this temporary is destroyed at
        // the end of the statement, so a failure still throws inside the try.
        proxy_->callMethod("ReloadConfig").onInterface(kDaemon);
        return true;
    } catch (const sdbus::Error& failure) {
        SetError(error, ErrorText(failure));
        return false;
    }
}

std::unique_ptr<NameWatch> NameWatch::Create(sdbus::IConnection& connection, const std::string& name,
                                             Handler handler, std::string* error)
{
    if (!IsBusNameText(name)) {
        SetError(error, "not a bus name: " + name);
        return nullptr;
    }
    if (!handler) {
        SetError(error, "no handler for the watch of " + name);
        return nullptr;
    }
    // For ":1.42" the rule ends in arg0=':1.42'. The sender part keeps out signals of the same
    // name from other connections.
    const std::string rule = std::string("type='signal',sender='") + kDaemon + "',path='" + kDaemonPath +
                             "',interface='" + kDaemon + "',member='NameOwnerChanged',arg0='" + name + "'";
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<NameWatch> watch(new NameWatch(name));
    try {
        watch->slot_ = connection.addMatch(rule, [handler = std::move(handler)](sdbus::Message& message) {
            Change change;
            // The signal carries three strings, and they must be read in this order.
            message >> change.name >> change.old_owner >> change.new_owner;
            handler(change);
        });
    } catch (const sdbus::Error& failure) {
        // The watch still has an empty slot_ here, so destroying it removes no rule.
        SetError(error, ErrorText(failure));
        return nullptr;
    }
    return watch;
}

// Destroying slot_ runs its deleter, which takes the match rule off the connection; the connection
// must therefore still exist.
NameWatch::~NameWatch() = default;

}  // namespace vlk
