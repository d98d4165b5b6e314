// The SQLite back end on SQLite's C API: one database file in WAL mode,
// writers of other processes waited for up to a few seconds.

#include <sqlite3.h>

#include <sys/stat.h>

#include "sql_connection.h"

namespace records::sql {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 5000;

struct CloseDatabase {
    // The v2 form puts off the real close while statements are still open on the connection.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Opens the file read-write (made when missing), waiting for other writers.
DatabaseHandle OpenFile(const fs::path& file, Status& status)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the result is checked, because SQLite usually returns a handle even when
    // opening fails, and that one must be closed too. The handle is null only when there was no
    // memory for it, and then the text comes from the code alone.
    DatabaseHandle db(raw);
    if (opened != SQLITE_OK) {
        status = {StatusCode::Failed, file.string() + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened))};
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // A program that keeps one record and ends (zekctl) leaves the WAL to be
    // checkpointed by SQLite when it has grown, not at every close.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // WAL lets the records window read while another process writes; a file
    // that cannot take it (read-only, damaged) fails on its first statement.
    sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    status = {};
    return db;
}

// Failures after which the file is opened anew for the next statement: its
// mode or the file itself may have been put right meanwhile, which an open
// connection would not see.
bool CallsForReopening(int code)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// One open database file that replaces its own handle after certain failures: Failure sets
// reopen_, and Reopen acts on it at the start of the next statement.
class SqliteConnection final : public Connection {
public:
    SqliteConnection(DatabaseHandle db, fs::path file) : db_(std::move(db)), file_(std::move(file)) {}

    Dialect dialect() const override { return Dialect::Sqlite; }
    std::string Where() const override { return file_.string(); }

    Status Execute(std::string_view text, std::span<const Value> params, std::vector<Row>* rows) override
    {
        if (Status s = Reopen(); !s.ok())
            return s;
        sqlite3_stmt* raw = nullptr;
        // The length is passed because a string_view need not end in a null character. Only the
        // first statement in text is compiled; scripts go through ExecuteScript.
        if (sqlite3_prepare_v2(db_.get(), text.data(), static_cast<int>(text.size()), &raw, nullptr) != SQLITE_OK)
            return Failure();
        const StatementHandle statement(raw);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite treats $1 as a name and numbers names by first appearance, so binding by
            // position is right only if $1 appears before $2 and so on. A repeated $1 shares one
            // position.
            if (Bind(statement.get(), static_cast<int>(i) + 1, params[i]) != SQLITE_OK)
                return Failure();
        }
        for (;;) {
            const int step = sqlite3_step(statement.get());
            if (step == SQLITE_DONE)
                return {};
            // Rows read before a failure stay in *rows, so a caller must look at the status first.
            // Failure reads the error before the statement is finalized on return.
            if (step != SQLITE_ROW)
                return Failure();
            if (rows)
                rows->push_back(ReadRow(statement.get()));
        }
    }

    Status ExecuteScript(std::string_view script) override
    {
        if (Status s = Reopen(); !s.ok())
            return s;
        // sqlite3_exec needs a null-terminated string, hence the copy. It stops at the first
        // statement that fails and does not undo those before it.
        const std::string text(script);
        return sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? Status{} : Failure();
    }

    // IMMEDIATE takes the write lock at once instead of at the first write, so what is read inside
    // the transaction cannot be changed by another writer.
    Status BeginExclusive() override { return ExecuteScript("BEGIN IMMEDIATE"); }

private:
    static int Bind(sqlite3_stmt* statement, int index, const Value& value)
    {
        struct Binder {
            sqlite3_stmt* s;
            int i;
            int operator()(const Null&) const { return sqlite3_bind_null(s, i); }
            int operator()(std::int64_t v) const { return sqlite3_bind_int64(s, i, v); }
            int operator()(const Text& v) const { return Bind(v.value); }
            int operator()(const Bytes& v) const { return Bind(v.value); }
            int operator()(const Blob& v) const
            {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on
                // how long the value lives.
                return sqlite3_bind_blob64(s, i, v.value.data(), v.value.size(), SQLITE_TRANSIENT);
            }
            int Bind(const std::string& text) const
            {
                // Bound as text, not as a blob: SQLite never finds a text equal to a blob, so
                // mixing them would make the filters miss.
                return sqlite3_bind_text64(s, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        };
        return std::visit(Binder{statement, index}, value);
    }

    static Row ReadRow(sqlite3_stmt* statement)
    {
        Row row;
        const int columns = sqlite3_column_count(statement);
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_NULL:
                row.emplace_back(Null{});
                break;
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
                break;
            default: {
                // The pointer is fetched before the size, the order SQLite advises, since fetching
                // may convert the value. Both hold only until the next step, so the bytes are
                // copied into the row.
                const void* bytes = sqlite3_column_blob(statement, c);
                const int size = sqlite3_column_bytes(statement, c);
                row.emplace_back(std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)));
            }
            }
        }
        return row;
    }

    Status Reopen()
    {
        if (!reopen_)
            return {};
        Status status;
        DatabaseHandle db = OpenFile(file_, status);
        if (!db)
            return status;
        // Assigning closes the old connection, which rolls back a transaction still open on it.
        // When opening fails, the old handle and reopen_ stay as they are, and the next call tries
        // again.
        db_ = std::move(db);
        reopen_ = false;
        return {};
    }

    Status Failure()
    {
        // Set anew by each failure, so an ordinary one, such as a constraint or a busy database,
        // keeps the connection.
        reopen_ = CallsForReopening(sqlite3_extended_errcode(db_.get()));
        return {StatusCode::Failed, file_.string() + ": " + sqlite3_errmsg(db_.get())};
    }

    DatabaseHandle db_;
    fs::path file_;
    bool reopen_ = false;
};

}  // namespace

std::unique_ptr<Connection> ConnectSqlite(const fs::path& file, Status& status)
{
    std::error_code error;
    if (file.has_parent_path() && !fs::exists(file.parent_path(), error)) {
        // Only a folder made here is then limited to its owner (0700); one that already exists
        // keeps its mode.
        fs::create_directories(file.parent_path(), error);
        if (error) {
            status = {StatusCode::Failed,
                      "cannot make the folder " + file.parent_path().string() + ": " + error.message()};
            return nullptr;
        }
        ::chmod(file.parent_path().c_str(), 0700);
    }
    DatabaseHandle db = OpenFile(file, status);
    if (!db)
        return nullptr;
    return std::make_unique<SqliteConnection>(std::move(db), file);
}

}  // namespace records::sql
