#pragma once
// The one thing the two back ends differ in: how a statement with bound
// values reaches the database and how its rows come back. The record
// store above it (sql_store.cpp) is written once for both.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/store.h"

namespace records::sql {

struct Null {};
// ASCII words the schema compares as text (ids, operations, results).
struct Text {
    std::string value;
};
// Texts as the user gave them: kept byte for byte (PostgreSQL bytea; SQLite text).
struct Bytes {
    std::string value;
};
// Binary data (blocks, trip records): bytea, blob.
struct Blob {
    std::string value;
};
using Value = std::variant<Null, std::int64_t, Text, Bytes, Blob>;

// A value read back: a number, bytes, or nothing.
using Cell = std::variant<Null, std::int64_t, std::string>;
using Row = std::vector<Cell>;

enum class Dialect { Sqlite, Postgres };

// One migration of the schema: its number and its SQL.
struct Migration {
    int version;
    std::string_view sql;
};
// The migrations of a dialect in order (generated from records/sql/).
std::span<const Migration> Migrations(Dialect dialect);

class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    // One statement with $1.. bound to params in order; its rows into *rows.
    // Placeholders are numbered in the order of their first appearance.
    virtual Status Execute(std::string_view statement, std::span<const Value> params,
                           std::vector<Row>* rows = nullptr) = 0;
    // Statements without values, one after another (a migration).
    virtual Status ExecuteScript(std::string_view script) = 0;
    // A write transaction that other writers wait for (BEGIN IMMEDIATE; an
    // advisory lock on the server), for the migrations.
    virtual Status BeginExclusive() = 0;
    virtual std::string Where() const = 0;
};

// Failure with the reason where the connection could not be made.
std::unique_ptr<Connection> ConnectSqlite(const std::filesystem::path& file, Status& status);
std::unique_ptr<Connection> ConnectPostgres(const std::string& connection, Status& status);

}  // namespace records::sql
