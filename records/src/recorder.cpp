/*
 * Keeps records in the configured database and falls back to a local SQLite spool when that
 * database refuses them. Keep first sends what the spool holds, then adds the new record, and
 * spools it if either step fails. RecordsWorker runs this on its own thread: Post queues a job,
 * and Loop opens the Recorder at the first job and hands it to each job in turn.
 */
#include "records/recorder.h"

#include <cstdlib>

#include "platform/registry.h"
#include "sql_store.h"

namespace records {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsKey = "Software\\VLK\\ZEK\\Records";
constexpr const char* kDatabaseValue = "Database";
constexpr std::size_t kFlushBatch = 100;

fs::path DataFolder()
{
    // A variable that is set but empty counts as unset. With neither variable usable, the folder
    // is relative to the working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "vlk";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/vlk";
    return fs::path("vlk");
}

}  // namespace

fs::path DefaultDatabaseFile()
{
    return DataFolder() / "records.sqlite";
}

fs::path SpoolFile()
{
    return DataFolder() / "records-spool.sqlite";
}

std::string DatabaseSetting()
{
    // The user's setting wins over the machine's. An empty value counts as not set, so the search
    // goes on to the next hive.
    for (const vlk::RegHive hive : {vlk::RegHive::CurrentUser, vlk::RegHive::LocalMachine}) {
        vlk::RegistryKey key;
        std::string value;
        if (vlk::RegistryKey::Open(hive, kSettingsKey, false, key) == vlk::RegStatus::Ok &&
            key.ReadString(kDatabaseValue, value) == vlk::RegStatus::Ok && !value.empty())
            return value;
    }
    return {};
}

std::unique_ptr<RecordStore> OpenConfiguredStore()
{
    const std::string database = DatabaseSetting();
    return database.empty() ? OpenSqliteStore(DefaultDatabaseFile()) : OpenPostgresStore(database);
}

Recorder::Recorder(std::unique_ptr<RecordStore> store, fs::path spool_file)
    : store_(std::move(store)), spool_file_(std::move(spool_file))
{
}

Recorder::~Recorder() = default;

std::unique_ptr<Recorder> Recorder::FromSettings()
{
    return std::make_unique<Recorder>(OpenConfiguredStore(), SpoolFile());
}

// The spool, opened when it is needed: to keep a record (make) or because
// its file is there and may hold some.
sql::SqlStore* Recorder::Spool(bool make)
{
    std::error_code error;
    if (!spool_ && (make || fs::exists(spool_file_, error))) {
        Status status;
        auto connection = sql::ConnectSqlite(spool_file_, status);
        spool_ = std::make_unique<sql::SqlStore>(std::move(connection), status);
    }
    return spool_.get();
}

// Sends the spooled records to the store, oldest first. Returns true once nothing is waiting, also
// when there is no spool; otherwise reason says what stopped it.
bool Recorder::Flush(std::string& reason)
{
    sql::SqlStore* spool = Spool(false);
    if (!spool)
        return true;
    for (;;) {
        std::vector<Record> waiting;
        // Each pass reads from the front again, since sent records are removed below: 250 waiting
        // records are read as 100, 100 and 50, and a fourth, empty read ends the loop.
        if (Status s = spool->Oldest(kFlushBatch, waiting); !s.ok()) {
            reason = s.message;
            return false;
        }
        if (waiting.empty())
            return true;
        for (const Record& r : waiting) {
            if (Status s = store_->Add(r); !s.ok()) {
                reason = s.message;
                return false;
            }
            if (Status s = spool->Remove(r.id); !s.ok()) {
                reason = s.message;  // sent: the store keeps it once when it comes again
                return false;
            }
        }
    }
}

std::size_t Recorder::Pending()
{
    std::int64_t count = 0;
    sql::SqlStore* spool = Spool(false);
    // A count that fails is reported as 0, just like a missing spool.
    return spool && spool->Count(count).ok() ? static_cast<std::size_t>(count) : 0;
}

KeepOutcome Recorder::Keep(const Record& record)
{
    KeepOutcome outcome;
    std::string reason;
    Status stored;
    // The backlog goes first, so the store receives records in the order they were kept. If it
    // cannot be sent, the new record joins the spool behind it without being tried on the store.
    if (Flush(reason)) {
        stored = store_->Add(record);
        if (stored.ok()) {
            told_ = false;
            return outcome;
        }
        reason = stored.message;
    }
    outcome.reason = reason;
    sql::SqlStore* spool = Spool(true);
    if (const Status s = spool->Add(record); !s.ok()) {
        outcome.kept = KeepOutcome::Kept::Lost;
        outcome.reason += "; the spool refused it too: " + s.message;
        outcome.tell = true;
        return outcome;
    }
    outcome.kept = KeepOutcome::Kept::Spooled;
    outcome.pending = Pending();
    // Only the first record spooled in a row asks for the user to be told; told_ is cleared when
    // the store next takes a new record.
    outcome.tell = !told_;
    told_ = true;
    return outcome;
}

// The thread may enter Loop before this constructor ends, so the members Loop uses must be
// initialised before thread_.
RecordsWorker::RecordsWorker(std::function<std::unique_ptr<Recorder>()> open)
    : open_(std::move(open)), thread_([this] { Loop(); })
{
}

RecordsWorker::~RecordsWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecordsWorker::Post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void RecordsWorker::Loop()
{
    std::unique_ptr<Recorder> recorder;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Woken with an empty queue means stopping_ is set. Jobs still queued are run first,
            // so the destructor waits for them.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Opened on this thread, so a slow database does not hold up the caller of Post. The job
        // runs with the mutex released, so Post can queue more meanwhile.
        if (!recorder)
            recorder = open_();
        job(*recorder);
    }
}

}  // namespace records
