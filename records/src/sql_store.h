#pragma once
// The record store written once over a Connection: the schema brought up to
// date when it opens, every statement with bound values.

#include <memory>

#include "records/store.h"
#include "sql_connection.h"

namespace records::sql {

class SqlStore final : public RecordStore {
public:
    // A null connection (it could not be made) fails every call with status.
    SqlStore(std::unique_ptr<Connection> connection, Status status);

    Status Add(const Record& record) override;
    Status List(const Filter& filter, std::vector<Record>& out) override;
    Status Find(const std::string& id_or_prefix, Record& out) override;
    Status SetBay(const std::string& id, const std::string& bay) override;
    Status SetNote(const std::string& id, const std::string& note) override;
    std::string Where() const override;

    // The spool's side (SQLite): the records in the order they were added,
    // at most count, and the removal of one that has been sent.
    Status Oldest(std::size_t count, std::vector<Record>& out);
    Status Remove(const std::string& id);
    // The number of records stored.
    Status Count(std::int64_t& count);

private:
    // Opens the connection again when it failed before, then the schema.
    Status Ready();
    Status Migrate();
    std::optional<std::int64_t> StoredVersion();
    Status SetText(const char* column_statement, const std::string& id, const std::string& text);
    Status Select(const std::string& tail, std::span<const Value> params, std::vector<Record>& out);

    std::unique_ptr<Connection> connection_;
    Status status_;       // why the connection or the schema failed; Ok once both stand
    bool migrated_ = false;
};

}  // namespace records::sql
