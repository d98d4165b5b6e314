/*
 * Keeps records in one table through a Connection, with the same code for SQLite and PostgreSQL.
 * Calls that reach the database first pass Ready, which brings the schema up to date until that
 * has succeeded once. Reads go through Select, which turns rows into records by column position,
 * and values from callers are bound as parameters rather than written into the SQL. A connection
 * that could not be made is remembered as a status and returned by later calls.
 */
#include "sql_store.h"

#include <algorithm>

namespace records::sql {
namespace {

// The order is shared by three places: this list, the values in Add and the row indexes in
// FromRow. A new column must be put at the same position in each, and kColumnCount raised.
constexpr const char* kColumns =
    "id, taken_utc_ms, utc_offset_s, user_name, host, port, library, device_label, device_version, hardware_type, "
    "operation, as_found, written, as_left, trip_values, result, message, bay, note, file";
constexpr std::size_t kColumnCount = 20;
constexpr std::size_t kMinimumPrefix = 4;

Value OptionalBlock(const std::optional<Block>& block)
{
    if (!block)
        return Null{};
    return Blob{std::string(block->begin(), block->end())};
}

// Moves the text out of the cell, so a cell can be read this way only once. NULL and numbers give
// an empty string.
std::string CellText(Cell& cell)
{
    auto* text = std::get_if<std::string>(&cell);
    return text ? std::move(*text) : std::string();
}

std::int64_t CellNumber(const Cell& cell)
{
    const auto* number = std::get_if<std::int64_t>(&cell);
    return number ? *number : 0;
}

std::optional<Block> CellBlock(const Cell& cell)
{
    const auto* bytes = std::get_if<std::string>(&cell);
    // A value of any other length is treated as no block, so the copy below always fills the Block
    // exactly.
    if (!bytes || bytes->size() != std::tuple_size_v<Block>)
        return std::nullopt;
    Block block;
    std::copy(bytes->begin(), bytes->end(), block.begin());
    return block;
}

Record FromRow(Row& row)
{
    Record r;
    r.id = CellText(row[0]);
    r.taken_utc_ms = CellNumber(row[1]);
    r.utc_offset_s = static_cast<std::int32_t>(CellNumber(row[2]));
    r.user = CellText(row[3]);
    r.host = CellText(row[4]);
    r.port = CellText(row[5]);
    r.library = CellText(row[6]);
    r.device_label = CellText(row[7]);
    r.device_version = static_cast<std::int32_t>(CellNumber(row[8]));
    r.hardware_type = static_cast<std::int32_t>(CellNumber(row[9]));
    // A word this program does not know is read as Read, and an unknown result below as Failed, so
    // one odd row does not stop a whole list.
    r.operation = OperationFromWord(CellText(row[10])).value_or(Operation::Read);
    r.as_found = CellBlock(row[11]);
    r.written = CellBlock(row[12]);
    r.as_left = CellBlock(row[13]);
    const std::string trip = CellText(row[14]);
    r.trip_values.assign(trip.begin(), trip.end());
    r.result = ResultFromWord(CellText(row[15])).value_or(Result::Failed);
    r.message = CellText(row[16]);
    r.bay = CellText(row[17]);
    r.note = CellText(row[18]);
    r.file = CellText(row[19]);
    return r;
}

// "instr(column, $n) > 0" or its PostgreSQL form.
std::string Contains(Dialect dialect, const char* column, std::size_t parameter)
{
    // The parameter is named by number, so the same value can be used several times in a statement
    // while it is bound once.
    const std::string p = "$" + std::to_string(parameter);
    return dialect == Dialect::Sqlite ? "instr(" + std::string(column) + ", " + p + ") > 0"
                                      : "position(" + p + " in " + column + ") > 0";
}

// A statement's conditions and their values, built from fixed fragments.
class Conditions {
public:
    // Each call adds one condition and one value together, which keeps the placeholder numbers and
    // values_ in step. A bay and a start time give " WHERE bay = $1 AND taken_utc_ms >= $2" with
    // two values. Column names and operators go into the SQL as they are, so they must be fixed
    // text.
    explicit Conditions(Dialect dialect) : dialect_(dialect) {}

    void Equal(const char* column, Value value)
    {
        Add(std::string(column) + " = $" + std::to_string(Next()), std::move(value));
    }
    void Compare(const char* column, const char* op, std::int64_t value)
    {
        Add(std::string(column) + " " + op + " $" + std::to_string(Next()), value);
    }
    void Contain(const char* column, const std::string& part)
    {
        Add(Contains(dialect_, column, Next()), Bytes{part});
    }
    // Any of the columns contains part (one value, bound once).
    void ContainAny(std::initializer_list<const char*> columns, const std::string& part)
    {
        // The number is taken once, before Add stores the value, and repeated for each column. The
        // brackets keep the ORs together when further conditions are joined with AND.
        const std::size_t n = Next();
        std::string any;
        for (const char* column : columns)
            any += (any.empty() ? "(" : " OR ") + Contains(dialect_, column, n);
        Add(any + ")", Bytes{part});
    }

    std::string Where() const { return where_.empty() ? std::string() : " WHERE " + where_; }
    const std::vector<Value>& values() const { return values_; }

private:
    // Placeholders count from 1, so the next one is the number of stored values plus one. It must
    // be asked for before the value is pushed.
    std::size_t Next() const { return values_.size() + 1; }
    void Add(std::string condition, Value value)
    {
        where_ += (where_.empty() ? "" : " AND ") + condition;
        values_.push_back(std::move(value));
    }

    Dialect dialect_;
    std::string where_;
    std::vector<Value> values_;
};

}  // namespace

SqlStore::SqlStore(std::unique_ptr<Connection> connection, Status status)
    : connection_(std::move(connection)), status_(std::move(status))
{
    // A failure here is only remembered; the constructor still leaves a usable object, and Ready
    // tries again at the next call.
    if (connection_ && status_.ok())
        status_ = Migrate();
}

std::string SqlStore::Where() const
{
    return connection_ ? connection_->Where() : std::string("the records database");
}

Status SqlStore::Ready()
{
    // Without a connection there is nothing to retry, so the status given to the constructor is
    // returned each time.
    if (!connection_)
        return status_;
    if (!migrated_)
        status_ = Migrate();
    return status_;
}

// The schema's version as stored; nullopt when it cannot be read.
std::optional<std::int64_t> SqlStore::StoredVersion()
{
    std::vector<Row> rows;
    if (!connection_->Execute("SELECT COALESCE(MAX(version), 0) FROM schema_version", {}, &rows).ok() || rows.empty())
        return std::nullopt;
    return CellNumber(rows[0][0]);
}

// Runs the migrations newer than the stored version in one transaction, so the schema moves to the
// newest version or stays as it was. With version 1 stored and 3 known, it runs 2 and 3 and adds a
// row for each.
Status SqlStore::Migrate()
{
    const auto migrations = Migrations(connection_->dialect());
    // Takes the last entry as the newest, so the list must be in ascending order.
    const int known = migrations.empty() ? 0 : migrations.back().version;
    // Up to date: nothing to write (a read-only database still lists).
    if (StoredVersion() == known) {
        migrated_ = true;
        return {};
    }
    if (Status s = connection_->BeginExclusive(); !s.ok())
        return s;
    Status s = connection_->ExecuteScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Read again now that other writers are shut out: another process may have migrated between
    // the first check and the lock. A new table has no rows and gives 0, so every migration with a
    // version above 0 runs.
    const std::optional<std::int64_t> stored = s.ok() ? StoredVersion() : std::nullopt;
    if (s.ok() && !stored)
        s = {StatusCode::Failed, Where() + ": the schema version cannot be read"};
    const std::int64_t current = stored.value_or(0);
    // A schema newer than this program knows is refused, not used, since its columns may no longer
    // match kColumns.
    if (s.ok() && current > known)
        s = {StatusCode::Failed, Where() + ": the records database has schema version " + std::to_string(current) +
                                     ", newer than this program's " + std::to_string(known) + "; update the program"};
    for (const Migration& m : migrations) {
        if (!s.ok() || m.version <= current)
            continue;
        s = connection_->ExecuteScript(m.sql);
        const Value version[] = {std::int64_t{m.version}};
        if (s.ok())
            s = connection_->Execute("INSERT INTO schema_version (version) VALUES ($1)", version);
    }
    if (s.ok())
        s = connection_->ExecuteScript("COMMIT");
    // Also reached when COMMIT itself fails, which can leave the transaction open; the rollback
    // ends it so that a later attempt can begin anew.
    if (!s.ok()) {
        connection_->ExecuteScript("ROLLBACK");  // s says why; a failed rollback adds nothing to it
        return s;
    }
    migrated_ = true;
    return s;
}

Status SqlStore::Add(const Record& r)
{
    if (Status s = Ready(); !s.ok())
        return s;
    // Same order as kColumns. Too many values would not compile, but a forgotten one at the end
    // would silently be stored as NULL.
    const Value values[kColumnCount] = {
        Text{r.id},
        r.taken_utc_ms,
        std::int64_t{r.utc_offset_s},
        Bytes{r.user},
        Bytes{r.host},
        Bytes{r.port},
        Bytes{r.library},
        Bytes{r.device_label},
        std::int64_t{r.device_version},
        std::int64_t{r.hardware_type},
        Text{std::string(OperationWord(r.operation))},
        OptionalBlock(r.as_found),
        OptionalBlock(r.written),
        OptionalBlock(r.as_left),
        r.trip_values.empty() ? Value{Null{}} : Value{Blob{std::string(r.trip_values.begin(), r.trip_values.end())}},
        Text{std::string(ResultWord(r.result))},
        Bytes{r.message},
        Bytes{r.bay},
        Bytes{r.note},
        Bytes{r.file},
    };
    std::string placeholders;
    for (std::size_t i = 1; i <= kColumnCount; ++i)
        placeholders += (i > 1 ? ", $" : "$") + std::to_string(i);
    // Adding an id that is already stored succeeds and leaves the first row unchanged. This lets
    // the recorder send a spooled record again when its removal from the spool failed.
    return connection_->Execute(std::string("INSERT INTO records (") + kColumns + ") VALUES (" + placeholders +
                                    ") ON CONFLICT (id) DO NOTHING",
                                values);
}

// Runs the shared SELECT with tail appended as it stands, so tail may hold only fixed text,
// numbers and placeholders. On failure out keeps its old content.
Status SqlStore::Select(const std::string& tail, std::span<const Value> params, std::vector<Record>& out)
{
    if (Status s = Ready(); !s.ok())
        return s;
    std::vector<Row> rows;
    if (Status s = connection_->Execute(std::string("SELECT ") + kColumns + " FROM records" + tail, params, &rows);
        !s.ok())
        return s;
    out.clear();
    out.reserve(rows.size());
    for (Row& row : rows)
        out.push_back(FromRow(row));
    return {};
}

Status SqlStore::List(const Filter& filter, std::vector<Record>& out)
{
    // Without a connection the dialect does not matter, because Select fails before the statement
    // is used.
    Conditions where(connection_ ? connection_->dialect() : Dialect::Sqlite);
    if (!filter.bay.empty())
        where.Equal("bay", Bytes{filter.bay});
    if (!filter.set_name.empty())
        where.Contain("file", filter.set_name);
    if (!filter.user.empty())
        where.Equal("user_name", Bytes{filter.user});
    // The start is included and the end is not, so two periods that meet at one time never list
    // the same record twice.
    if (filter.since_utc_ms)
        where.Compare("taken_utc_ms", ">=", *filter.since_utc_ms);
    if (filter.until_utc_ms)
        where.Compare("taken_utc_ms", "<", *filter.until_utc_ms);
    if (filter.operation)
        where.Equal("operation", Text{std::string(OperationWord(*filter.operation))});
    if (!filter.search.empty())
        where.ContainAny({"bay", "note", "file", "device_label", "message"}, filter.search);
    // The id settles the order of records taken in the same millisecond, so pages do not shift
    // between calls. A limit of 0 lists everything and ignores the offset.
    std::string tail = where.Where() + " ORDER BY taken_utc_ms DESC, id DESC";
    if (filter.limit > 0)
        tail += " LIMIT " + std::to_string(filter.limit) + " OFFSET " + std::to_string(filter.offset);
    return Select(tail, where.values(), out);
}

Status SqlStore::Find(const std::string& id_or_prefix, Record& out)
{
    if (id_or_prefix.size() < kMinimumPrefix)
        return {StatusCode::NotFound, "a record id needs at least " + std::to_string(kMinimumPrefix) + " characters"};
    const Value prefix[] = {Text{id_or_prefix}};
    std::vector<Record> found;
    // Two rows are enough to tell a unique prefix from an ambiguous one. Sorted by id, an exact
    // match comes before longer ids that begin with it, so a full id is found even when it is also
    // a prefix of another.
    if (Status s = Select(" WHERE substr(id, 1, length($1)) = $1 ORDER BY id LIMIT 2", prefix, found); !s.ok())
        return s;
    if (found.empty())
        return {StatusCode::NotFound, "no record " + id_or_prefix + " in " + Where()};
    if (found.size() > 1 && found[0].id != id_or_prefix)
        return {StatusCode::Ambiguous, "several records start with " + id_or_prefix + "; give more of the id"};
    out = found[0];
    return {};
}

Status SqlStore::SetText(const char* statement, const std::string& id, const std::string& text)
{
    Record record;
    // Resolves a prefix to the full id, so the update touches one record. It also passes Ready, so
    // connection_ is there below.
    if (Status s = Find(id, record); !s.ok())
        return s;
    const Value values[] = {Bytes{text}, Text{record.id}};
    return connection_->Execute(statement, values);
}

Status SqlStore::SetBay(const std::string& id, const std::string& bay)
{
    return SetText("UPDATE records SET bay = $1 WHERE id = $2", id, bay);
}

Status SqlStore::SetNote(const std::string& id, const std::string& note)
{
    return SetText("UPDATE records SET note = $1 WHERE id = $2", id, note);
}

Status SqlStore::Oldest(std::size_t count, std::vector<Record>& out)
{
    // rowid exists in SQLite only, so this works for the spool and not on PostgreSQL.
    return Select(" ORDER BY rowid LIMIT " + std::to_string(count), {}, out);
}

// Takes the full id, not a prefix. Removing an id that is not stored succeeds.
Status SqlStore::Remove(const std::string& id)
{
    if (Status s = Ready(); !s.ok())
        return s;
    const Value values[] = {Text{id}};
    return connection_->Execute("DELETE FROM records WHERE id = $1", values);
}

Status SqlStore::Count(std::int64_t& count)
{
    if (Status s = Ready(); !s.ok())
        return s;
    std::vector<Row> rows;
    if (Status s = connection_->Execute("SELECT COUNT(*) FROM records", {}, &rows); !s.ok())
        return s;
    count = rows.empty() ? 0 : CellNumber(rows[0][0]);
    return {};
}

}  // namespace records::sql

namespace records {

// Never returns null: if the file cannot be opened, the store carries the reason and its calls
// return it.
std::unique_ptr<RecordStore> OpenSqliteStore(const std::filesystem::path& file)
{
    Status status;
    auto connection = sql::ConnectSqlite(file, status);
    return std::make_unique<sql::SqlStore>(std::move(connection), status);
}

std::unique_ptr<RecordStore> OpenPostgresStore(const std::string& connection)
{
    Status status;
    auto pg = sql::ConnectPostgres(connection, status);  // a server not reached is tried again on each call
    return std::make_unique<sql::SqlStore>(std::move(pg), status);
}

}  // namespace records
