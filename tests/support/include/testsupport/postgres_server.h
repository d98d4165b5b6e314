#pragma once
// A PostgreSQL server of the test's own: a cluster made by initdb in a
// temporary folder, the server listening only on a Unix socket in that
// folder (no TCP), trust authentication for its one role "vlk", stopped by
// pg_ctl. initdb refuses root: run as root, the cluster and the server
// belong to the user 65534, in a folder below /tmp (which that user can
// reach, where $TMPDIR may be private); the test still connects through the
// socket.
// No GoogleTest here: a step that fails throws std::runtime_error.

#include <filesystem>
#include <string>

#include "testsupport/testsupport.h"

namespace testsupport {

class PostgresServer {
public:
    // The folder of initdb and pg_ctl of the newest installed server, "" when
    // the postgresql package is missing (its tests are skipped, status 77).
    static std::filesystem::path BinFolder();

    PostgresServer();  // initdb and start
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A libpq connection string for a database (made by CREATE DATABASE) as "vlk".
    std::string ConnectionString(const std::string& database = "postgres") const;
    void Stop();   // pg_ctl stop -m fast; the socket is gone when it returns
    void Start();  // again after Stop
    // Runs psql's statements in the database of a connection string; its output.
    std::string Psql(const std::string& statements, const std::string& connection = {}) const;

private:
    RunResult Tool(const std::string& program, std::vector<std::string> args) const;

    TempDir dir_;
    std::filesystem::path bin_;
    std::filesystem::path cluster_;  // the data folder, also the socket's folder
    bool running_ = false;
};

}  // namespace testsupport
