#pragma once
// Where records are kept: one interface, two back ends (an embedded SQLite
// database file, a PostgreSQL server). Both hold the same schema, made and
// brought up to date by the migrations in records/sql/ when a store opens.
//
// A store is used by one thread at a time (its owner); two processes may
// write one database at once. Every statement binds its values: no text of
// a record ever becomes part of the SQL.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/record.h"

namespace records {

enum class StatusCode { Ok, NotFound, Ambiguous, Failed };

struct Status {
    StatusCode code = StatusCode::Ok;
    std::string message;  // for the user, with the database's own reason
    bool ok() const { return code == StatusCode::Ok; }
};

class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Stores the record; one whose id is stored already is left as it is,
    // so a record sent twice is kept once.
    virtual Status Add(const Record& record) = 0;
    // Newest first.
    virtual Status List(const Filter& filter, std::vector<Record>& out) = 0;
    // The record whose id is id_or_prefix, or the one id that starts with
    // it (at least 4 characters); Ambiguous when several do.
    virtual Status Find(const std::string& id_or_prefix, Record& out) = 0;
    virtual Status SetBay(const std::string& id, const std::string& bay) = 0;
    virtual Status SetNote(const std::string& id, const std::string& note) = 0;
    // Where the records are, for messages ("/home/a/.local/share/vlk/records.sqlite").
    virtual std::string Where() const = 0;
};

// Opens (making it and its folder when missing) the SQLite database file, in
// WAL mode. A failure is a store whose every call fails with the reason.
std::unique_ptr<RecordStore> OpenSqliteStore(const std::filesystem::path& file);
// Connects to the PostgreSQL database named by a libpq connection string or
// URI (the password from ~/.pgpass or the libpq environment). A server that
// cannot be reached is a store whose calls try to connect again.
std::unique_ptr<RecordStore> OpenPostgresStore(const std::string& connection);

// The default database: $XDG_DATA_HOME/vlk/records.sqlite (else
// ~/.local/share/vlk/records.sqlite); the spool beside it.
std::filesystem::path DefaultDatabaseFile();
std::filesystem::path SpoolFile();

}  // namespace records
