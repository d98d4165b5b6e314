/*
 * Runs a throwaway PostgreSQL cluster in a temporary folder, reachable only through a Unix socket
 * inside that folder. Construction finds the newest installed version, creates the cluster and
 * starts the server; Stop and Start may then take it down and up again with its data kept. The
 * server tools go through one helper that gives up root's rights, because PostgreSQL refuses to
 * run as root, while psql runs as the current user. running_ tells the destructor whether a server
 * is left to stop before the folder is removed.
 */
#include "testsupport/postgres_server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char* kRole = "vlk";

}  // namespace

// A missing installation folder gives an empty loop through the error code, and so an empty path.
fs::path PostgresServer::BinFolder()
{
    std::error_code error;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        if (fs::exists(entry.path() / "bin/initdb") && fs::exists(entry.path() / "bin/pg_ctl"))
            found.push_back(entry.path() / "bin");
    }
    if (found.empty())
        return {};
    // Versions are compared as numbers, since as text "9" would sort after "16". The folder names
    // must therefore begin with a number.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
    });
    return found.back();
}

PostgresServer::PostgresServer() : dir_(::geteuid() == 0 ? fs::path("/tmp") : fs::path()), bin_(BinFolder())
{
    if (bin_.empty())
        throw std::runtime_error("the postgresql package is not installed");
    cluster_ = dir_.path() / "cluster";
    fs::create_directory(cluster_);
    if (::geteuid() == 0) {
        // Mode 0711: the user 65534 can pass through to the cluster folder but cannot list this
        // one. The cluster itself must belong to that user, as the server insists on owning its
        // data folder.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        if (::chown(cluster_.c_str(), kNobody, kNobody) != 0)
            throw std::runtime_error("cannot give the cluster folder to the user 65534");
    }
    const RunResult init = Tool("initdb", {"-D", cluster_.string(), "-U", kRole, "-A", "trust", "-E", "UTF8",
                                           "--no-locale", "--no-sync"});
    if (init.status != 0)
        throw std::runtime_error("initdb failed: " + init.out + init.err);
    Start();
}

PostgresServer::~PostgresServer()
{
    if (!running_)
        return;
    // Immediate mode skips the orderly shutdown, as the data is deleted next anyway. A failure is
    // only printed, because a destructor must not throw.
    const RunResult stop = Tool("pg_ctl", {"-D", cluster_.string(), "-m", "immediate", "-w", "stop"});
    if (stop.status != 0)
        std::fprintf(stderr, "pg_ctl stop failed: %s%s\n", stop.out.c_str(), stop.err.c_str());
}

RunResult PostgresServer::Tool(const std::string& program, std::vector<std::string> args) const
{
    args.insert(args.begin(), (bin_ / program).string());
    if (::geteuid() == 0)
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return Run(args, {}, {}, std::chrono::seconds(60));
}

void PostgresServer::Start()
{
    // No TCP address is listened on, so servers of parallel tests cannot clash over a port. -F
    // turns fsync off for speed.
    const std::string options = "-k " + cluster_.string() + " -c listen_addresses='' -F";
    const RunResult start = Tool("pg_ctl", {"-D", cluster_.string(), "-l", (cluster_ / "server.log").string(), "-o",
                                            options, "-w", "-t", "60", "start"});
    if (start.status != 0)
        throw std::runtime_error("pg_ctl start failed: " + start.out + start.err + ReadFile(cluster_ / "server.log"));
    running_ = true;
}

void PostgresServer::Stop()
{
    // Fast mode disconnects the clients but shuts down in order, so a later Start finds the data
    // intact.
    const RunResult stop = Tool("pg_ctl", {"-D", cluster_.string(), "-m", "fast", "-w", "-t", "60", "stop"});
    if (stop.status != 0)
        throw std::runtime_error("pg_ctl stop failed: " + stop.out + stop.err);
    running_ = false;
}

std::string PostgresServer::ConnectionString(const std::string& database) const
{
    // A host that begins with a slash is taken by libpq as the folder of the socket, the one given
    // with -k in Start.
    return "host=" + cluster_.string() + " dbname=" + database + " user=" + kRole;
}

std::string PostgresServer::Psql(const std::string& statements, const std::string& connection) const
{
    // -X ignores the user's psqlrc, and -A -t leave bare rows without headers or padding, so that
    // tests can compare the output directly.
    const RunResult psql = Run({(bin_ / "psql").string(), "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d",
                                connection.empty() ? ConnectionString() : connection, "-c", statements});
    if (psql.status != 0)
        throw std::runtime_error("psql failed: " + psql.err);
    return psql.out;
}

}  // namespace testsupport
