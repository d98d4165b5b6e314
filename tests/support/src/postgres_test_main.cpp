// The main function of the test programs that need a PostgreSQL server:
// without the postgresql package they end with status 77 (skipped).

#include <gtest/gtest.h>

#include <cstdio>

#include "testsupport/postgres_server.h"

int main(int argc, char** argv)
{
    if (testsupport::PostgresServer::BinFolder().empty()) {
        std::puts("the postgresql package is not installed: skipped");
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
