#pragma once
// Fixtures shared by the tests of every module: temporary folders, an
// isolated settings environment, a private D-Bus session bus with activation
// from a service folder of the test's own, child processes stopped by their
// own process id, pseudo-terminal pairs, a full disk, and bounded waits for
// a condition.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder below base (default $TMPDIR), removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, VLK_USER_REGISTRY
// and VLK_MACHINE_REGISTRY at fresh folders for the life of the object and
// puts the old values back afterwards. Child processes inherit them.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path config_home() const { return root() / "config"; }
    std::filesystem::path data_home() const { return root() / "data"; }
    std::filesystem::path runtime_dir() const { return root() / "run"; }
    std::filesystem::path user_registry() const { return root() / "registry-user"; }
    std::filesystem::path machine_registry() const { return root() / "registry-machine"; }
    // $XDG_DATA_HOME/dbus-1/services, where activation files are written.
    std::filesystem::path service_dir() const { return data_home() / "dbus-1" / "services"; }

private:
    TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;  // a copy would restore the old value twice
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A session without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// empty while it lives (programs started meanwhile inherit that), then as
// they were.
struct WithoutDisplay {
    ScopedEnv display{"DISPLAY", ""};
    ScopedEnv wayland{"WAYLAND_DISPLAY", ""};
    ScopedEnv platform{"QT_QPA_PLATFORM", ""};
};

// A child process started with fork/exec. The destructor kills it (SIGKILL)
// when it still runs and reaps it.
class ChildProcess {
public:
    // argv[0] is the program path. Extra environment entries "NAME=value"
    // are added to (or replace entries of) the current environment.
    // stdout_file / stderr_file: where the child's output goes (empty: inherited).
    ChildProcess(std::vector<std::string> argv, std::vector<std::string> extra_env = {},
                 std::filesystem::path stdout_file = {}, std::filesystem::path stderr_file = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool Running();
    // Sends a signal to the child (by its own pid, never by name).
    void Signal(int signal_number);
    // Waits for the child to end; its exit status (or 128 + signal), or
    // nullopt when it still runs after the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end and returns its exit status and output. A
// program still running at the timeout is killed (status 128 + SIGKILL).
// Inside a TEST body write testsupport::Run: the test's own Run() hides it.
struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;
    std::string err;
};
RunResult Run(std::vector<std::string> argv, std::vector<std::string> extra_env = {},
              const std::string& stdin_text = {},
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A private dbus-daemon (session configuration) whose service folder is
// services_dir, so that activation files written there are honoured. Sets
// DBUS_SESSION_BUS_ADDRESS for the life of the object; the daemon is stopped
// by its process id.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& services_dir);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }
    pid_t daemon_pid() const { return pid_; }
    // True when a connection owns the name.
    bool NameHasOwner(const std::string& name) const;
    // Process id of the owner of a name, if any.
    std::optional<pid_t> NameOwnerPid(const std::string& name) const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
    std::optional<std::string> old_address_;
};

// A pseudo-terminal pair, both ends open. The master side plays the relay's
// end of the cable; slave_path() is the device that the line server opens.
class PtyPair {
public:
    PtyPair();   // raw mode on the slave
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master_fd() const { return master_; }
    int slave_fd() const { return slave_; }
    const std::string& slave_path() const { return slave_path_; }
    // Closes this process's handle of the slave, so that a hang-up of the
    // master reaches the process that opened the slave path.
    void CloseSlave();
    void CloseMaster();
    // Reads what has arrived on the master: waits up to timeout for the first
    // bytes, then takes what follows closely (gaps under 20 ms), at most max
    // bytes and never past the timeout. Empty when nothing came.
    std::vector<unsigned char> ReadMaster(std::size_t max, std::chrono::milliseconds timeout);
    // Reads until exactly count bytes have arrived or the timeout passed.
    std::vector<unsigned char> ReadMasterExactly(std::size_t count, std::chrono::milliseconds timeout);
    bool WriteMaster(const std::vector<unsigned char>& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};

// Polls predicate every few milliseconds until it holds or the bound passes.
// A bound, not a measurement: callers assert only the returned truth.
bool WaitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds bound = std::chrono::seconds(20));

// $VLK_BUILD_BIN (set for every test by CMake): the folder of the built programs.
std::filesystem::path BuildBin();

// Runs body in a child process (forked, not executed anew) without root's
// rights: as root the child takes the user and group 65534 first, anyone
// else stays who they are. The body's result is the child's exit status
// (100 when the rights could not be given up, 200 when it died).
int AsUnprivilegedChild(const std::function<int()>& body);

// Runs body in a child process (forked, not executed anew) in which folder
// is covered by a file system with no free block: a small tmpfs in a mount
// namespace of the child's own, that prepare fills with what the test needs
// before the rest of it is filled up. The body's result is the child's exit
// status (128 + signal when it died, 137 when it outlived the bound).
// nullopt when the system allows no such mount: the caller skips.
std::optional<int> RunOnFullDisk(const std::filesystem::path& folder, const std::function<void()>& prepare,
                                 const std::function<int()>& body,
                                 std::chrono::milliseconds bound = std::chrono::seconds(60));

// The descriptors a process of this user holds open now (its /proc/PID/fd).
std::size_t OpenDescriptors(pid_t pid);
// Lowers the soft limit of a process's descriptors (RLIMIT_NOFILE) to
// `limit`; false when that is not allowed.
bool LimitDescriptors(pid_t pid, std::size_t limit);

// The whole content of a file, bytes as they are; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// Bytes as hex digits, two a byte in upper case (relay-sim's --block form).
std::string HexOf(std::span<const std::uint8_t> bytes);

}  // namespace testsupport
