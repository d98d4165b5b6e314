#pragma once
// The back end a store test runs on: each test gets a fresh database, named
// by a string that opens it again (also in a child process).

#include <memory>
#include <string>

#include "records/store.h"

namespace records_test {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string NewDatabase() = 0;
    virtual std::unique_ptr<records::RecordStore> Open(const std::string& database) = 0;
};

// The back end of this test program (sqlite_backend.cpp or postgres_backend.cpp).
Backend& TheBackend();

}  // namespace records_test
