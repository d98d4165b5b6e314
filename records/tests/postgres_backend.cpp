// The PostgreSQL back end on a server that the test program starts itself.

#include "backend.h"
#include "testsupport/postgres_server.h"

namespace records_test {
namespace {

// Owns the server for the whole test program, so the databases of all tests lie on one server.
class PostgresBackend final : public Backend {
public:
    std::string NewDatabase() override
    {
        // The count goes up first, so the names run records_1, records_2 and so on.
        const std::string name = "records_" + std::to_string(++count_);
        server_.Psql("CREATE DATABASE " + name);
        return server_.ConnectionString(name);
    }
    std::unique_ptr<records::RecordStore> Open(const std::string& database) override
    {
        return records::OpenPostgresStore(database);
    }
    testsupport::PostgresServer& server() { return server_; }

private:
    testsupport::PostgresServer server_;
    int count_ = 0;
};

}  // namespace

Backend& TheBackend()
{
    static PostgresBackend backend;
    return backend;
}

testsupport::PostgresServer& TheServer()
{
    // The cast holds because TheBackend above returns a PostgresBackend.
    return static_cast<PostgresBackend&>(TheBackend()).server();
}

}  // namespace records_test
