/*
 * Gives the store tests their SQLite databases: numbered paths in one temporary folder, which the
 * single backend object owns until the program ends, and a store opened on such a path.
 */
#include <atomic>

#include "backend.h"
#include "testsupport/testsupport.h"

namespace records_test {
namespace {

class SqliteBackend final : public Backend {
public:
    std::string NewDatabase() override
    {
        return (dir_.path() / ("records-" + std::to_string(++count_) + ".sqlite")).string();
    }
    std::unique_ptr<records::RecordStore> Open(const std::string& database) override
    {
        return records::OpenSqliteStore(database);
    }

private:
    testsupport::TempDir dir_;
    std::atomic<int> count_ = 0;
};

}  // namespace

Backend& TheBackend()
{
    static SqliteBackend backend;
    return backend;
}

}  // namespace records_test
