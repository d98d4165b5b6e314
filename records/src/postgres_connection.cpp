// The PostgreSQL back end on libpq: one connection, made again when the
// server went away; texts and blocks travel as binary bytea, numbers as
// text; results come back in binary form.

#include <libpq-fe.h>

#include <endian.h>

#include <cstring>

#include "sql_connection.h"

namespace records::sql {
namespace {

// Type numbers of the server's catalogue that the schema uses.
constexpr Oid kByteaOid = 17;
// Numbers are sent as int8; int4 matters only for columns that come back, where ReadCell widens
// it.
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
// Bounds a connection attempt unless the user's string sets its own.
constexpr const char* kConnectTimeoutS = "5";
// Processes that migrate one database must use the same key, or their advisory locks would not
// exclude each other.
constexpr std::int64_t kMigrationLock = 0x564c4b5245434f52;  // "VLKRECOR"

// libpq hands out an object even for a failed connection, and that one needs PQfinish as well.
struct ClosePg {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultHandle = std::unique_ptr<PGresult, ClearResult>;

// The reason without libpq's trailing newline.
std::string Reason(const char* text)
{
    std::string reason = text ? text : "";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// Each statement passes two guards: EnsureConnected repairs a break that is already known, and
// RunOnce deals with one that shows only while the statement is being sent. Failures come back as
// a Status that names where_.
class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(std::string connection) : connection_(std::move(connection)) {}

    Dialect dialect() const override { return Dialect::Postgres; }
    std::string Where() const override { return where_; }

    // Keeps pg_ even when the attempt failed, so that Failure can read the reason from it and a
    // later EnsureConnected can reset it with the same settings.
    Status Connect()
    {
        // libpq reads these arrays in order and lets a later value win. The final argument 1
        // allows dbname to be a whole connection string, so a connect_timeout inside it replaces
        // the one given here; with dbname first, the fixed values would win.
        const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {kConnectTimeoutS, "vlk-records", connection_.c_str(), nullptr};
        pg_.reset(PQconnectdbParams(keywords, values, 1));
        if (!pg_)
            return {StatusCode::Failed, "the records server: out of memory"};
        where_ = std::string("database ") + PQdb(pg_.get()) + " on " + (PQhost(pg_.get()) ? PQhost(pg_.get()) : "?");
        if (PQstatus(pg_.get()) != CONNECTION_OK)
            return Failure("cannot reach the records server");
        return {};
    }

    Status Execute(std::string_view text, std::span<const Value> params, std::vector<Row>* rows) override
    {
        if (const Status s = EnsureConnected(); !s.ok())
            return s;
        std::vector<Oid> types;
        std::vector<std::string> texts;  // the numbers written out, kept while the call runs
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        // values receives pointers into these strings. Without room for all of them up front, a
        // push_back could move the strings and leave earlier pointers dangling, short numbers held
        // inside the string object included.
        texts.reserve(params.size());
        for (const Value& v : params)
            Append(v, types, texts, values, lengths, formats);
        const std::string statement(text);
        const auto run = [&] {
            // The last argument asks for binary results, which ReadCell depends on. RunOnce may
            // call this twice, so the vectors must stay unchanged until it returns.
            return ResultHandle(PQexecParams(pg_.get(), statement.c_str(), static_cast<int>(params.size()),
                                             types.data(), values.data(), lengths.data(), formats.data(), 1));
        };
        ResultHandle result = RunOnce(run);
        // A null result, which RunOnce gives when it cannot reconnect, reads as PGRES_FATAL_ERROR
        // and so ends in StatementFailure.
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return StatementFailure(result.get());
        if (rows)
            ReadRows(result.get(), *rows);
        return {};
    }

    // PQexec accepts several statements in one string, which PQexecParams refuses; in exchange
    // there are no parameters, and just one result comes back for the whole script.
    Status ExecuteScript(std::string_view script) override
    {
        if (const Status s = EnsureConnected(); !s.ok())
            return s;
        const std::string text(script);
        ResultHandle result = RunOnce([&] { return ResultHandle(PQexec(pg_.get(), text.c_str())); });
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return StatementFailure(result.get());
        return {};
    }

    Status BeginExclusive() override
    {
        if (const Status s = ExecuteScript("BEGIN"); !s.ok())
            return s;
        // The lock belongs to the transaction, hence BEGIN first: outside one it would be gone as
        // soon as the SELECT ended. A second process waits in this SELECT until the first commits
        // or rolls back.
        const Value lock[] = {kMigrationLock};
        return Execute("SELECT pg_advisory_xact_lock($1)", lock, nullptr);
    }

private:
    // Runs a statement; when the connection turns out broken (the server
    // restarted since the last statement) and no transaction was open, once
    // more on a new connection; null when that cannot be made.
    template <typename Statement>
    ResultHandle RunOnce(const Statement& statement)
    {
        // Has to be read before the statement runs, as a broken connection no longer tells whether
        // a transaction was open. Inside one, a repeat on a new connection would lack the earlier
        // statements, so it is not tried.
        const bool idle = PQtransactionStatus(pg_.get()) == PQTRANS_IDLE;
        ResultHandle result = statement();
        if (!idle || PQstatus(pg_.get()) != CONNECTION_BAD)
            return result;
        PQreset(pg_.get());
        return PQstatus(pg_.get()) == CONNECTION_OK ? statement() : ResultHandle();
    }

    // The failure of a statement, or of the new connection RunOnce tried.
    Status StatementFailure(const PGresult* result) const
    {
        return result ? Failure("the records server refused a statement", result)
                      : Failure("cannot reach the records server");
    }

    // A connection that broke (the server restarted, the network went) is
    // made anew once per call.
    Status EnsureConnected()
    {
        // PQstatus sends nothing and reports a break only after some call ran into it. A server
        // that restarted meanwhile can still look connected here; RunOnce catches that.
        if (pg_ && PQstatus(pg_.get()) == CONNECTION_OK)
            return {};
        if (pg_) {
            PQreset(pg_.get());
            if (PQstatus(pg_.get()) == CONNECTION_OK)
                return {};
            return Failure("cannot reach the records server");
        }
        return Connect();
    }

    // Adds one entry to each of the four parallel vectors, and one to texts for a number only. The
    // stored pointers refer to v or to texts, so both must outlive the libpq call.
    static void Append(const Value& v, std::vector<Oid>& types, std::vector<std::string>& texts,
                       std::vector<const char*>& values, std::vector<int>& lengths, std::vector<int>& formats)
    {
        const auto add = [&](Oid type, const char* data, std::size_t size, int format) {
            types.push_back(type);
            values.push_back(data);
            lengths.push_back(static_cast<int>(size));
            formats.push_back(format);
        };
        if (std::holds_alternative<Null>(v)) {
            // Type 0 leaves the type for the server to infer, and the null pointer is what makes
            // the value SQL NULL.
            add(0, nullptr, 0, 0);
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            texts.push_back(std::to_string(*n));
            add(kInt8Oid, texts.back().c_str(), texts.back().size(), 0);
        } else if (const auto* t = std::get_if<Text>(&v)) {
            // libpq ignores the length of a text-format value and reads up to the terminating
            // zero; the binary values below go by their length.
            add(kTextOid, t->value.c_str(), t->value.size(), 0);
        } else if (const auto* b = std::get_if<Bytes>(&v)) {
            add(kByteaOid, b->value.data(), b->value.size(), 1);
        } else {
            const auto& blob = std::get<Blob>(v).value;
            add(kByteaOid, blob.data(), blob.size(), 1);
        }
    }

    static Cell ReadCell(const PGresult* result, int row, int column)
    {
        if (PQgetisnull(result, row, column))
            return Null{};
        const char* data = PQgetvalue(result, row, column);
        const auto size = static_cast<std::size_t>(PQgetlength(result, row, column));
        switch (PQftype(result, column)) {
        case kInt8Oid: {
            // The server sends big-endian bytes at an address that need not be aligned for a
            // 64-bit load, hence the copy before the conversion.
            std::uint64_t be = 0;
            std::memcpy(&be, data, sizeof be);
            return static_cast<std::int64_t>(be64toh(be));
        }
        case kInt4Oid: {
            std::uint32_t be = 0;
            std::memcpy(&be, data, sizeof be);
            // The step through int32_t keeps the sign: -3600 arrives as 0xFFFFF1F0 and would
            // otherwise widen to 4294963696.
            return static_cast<std::int64_t>(static_cast<std::int32_t>(be32toh(be)));
        }
        default:
            // Copies by length, so zero bytes inside a bytea survive. Other types arrive here as
            // their raw binary form, so a new numeric column type needs a case of its own.
            return std::string(data, size);
        }
    }

    static void ReadRows(const PGresult* result, std::vector<Row>& rows)
    {
        const int count = PQntuples(result), columns = PQnfields(result);
        // Rows are appended to what the caller's vector already holds.
        rows.reserve(rows.size() + static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            Row row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(ReadCell(result, r, c));
            rows.push_back(std::move(row));
        }
    }

    Status Failure(const std::string& what, const PGresult* result = nullptr) const
    {
        // With a result the reason is that statement's own; without one it is the connection's
        // latest error.
        const std::string reason = Reason(result ? PQresultErrorMessage(result) : PQerrorMessage(pg_.get()));
        return {StatusCode::Failed, what + " (" + where_ + "): " + reason};
    }

    std::string connection_;
    std::string where_ = "the records server";
    std::unique_ptr<PGconn, ClosePg> pg_;
};

// A password in the setting would sit in a file of settings: refused.
bool NamesPassword(const std::string& connection, std::string& error)
{
    // False has two meanings: no password, or, with error filled, a string that cannot be parsed.
    // Callers must look at error as well. Only the string itself is read, so PGPASSWORD does not
    // count.
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &message);
    if (!options) {
        error = Reason(message);
        PQfreemem(message);
        return false;
    }
    bool password = false;
    // An entry with a null keyword ends the array, and an option that has no value has a null val.
    // An empty password counts as none.
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            password = true;
    }
    PQconninfoFree(options);
    return password;
}

}  // namespace

// Null means the setting itself was refused. When the server cannot be reached, status holds the
// failure but the object is still returned, and its later calls try to connect again.
std::unique_ptr<Connection> ConnectPostgres(const std::string& connection, Status& status)
{
    std::string error;
    if (NamesPassword(connection, error)) {
        status = {StatusCode::Failed, "the records database setting holds a password; keep it in ~/.pgpass or "
                                      "PGPASSWORD and remove it from the setting"};
        return nullptr;
    }
    if (!error.empty()) {
        status = {StatusCode::Failed, "the records database setting is no connection string: " + error};
        return nullptr;
    }
    auto pg = std::make_unique<PostgresConnection>(connection);
    status = pg->Connect();
    return pg;
}

}  // namespace records::sql
