#pragma once
// Keeping records without ever holding up the relay: a record goes to the
// store the settings name; one the store refuses waits in the local spool
// (SQLite) and is sent, oldest first, before the next record. Each record
// keeps the id it was taken with, so one sent twice (a run that ended
// between sending and clearing it) is stored once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "records/store.h"

namespace records {

namespace sql {
class SqlStore;
}

// HKCU, else HKLM, "Software\VLK\ZEK\Records" "Database": a libpq connection
// string or URI; "" when neither is set (the SQLite default).
std::string DatabaseSetting();
// The store the settings name.
std::unique_ptr<RecordStore> OpenConfiguredStore();

struct KeepOutcome {
    enum class Kept { Stored, Spooled, Lost };
    Kept kept = Kept::Stored;
    std::size_t pending = 0;  // records waiting in the spool now
    std::string reason;       // why the store refused the record (Spooled, Lost)
    bool tell = false;        // records became pending (the first time since all were stored), or one was lost
};

class Recorder {
public:
    Recorder(std::unique_ptr<RecordStore> store, std::filesystem::path spool_file);
    ~Recorder();
    // The configured store with the spool beside the default database.
    static std::unique_ptr<Recorder> FromSettings();

    KeepOutcome Keep(const Record& record);
    // Sends what the spool holds, oldest first; false with the reason when
    // the store refused one (it and the later ones stay).
    bool Flush(std::string& reason);
    // The records waiting in the spool (0 when it cannot be read).
    std::size_t Pending();
    RecordStore& store() { return *store_; }

private:
    sql::SqlStore* Spool(bool make);

    std::unique_ptr<RecordStore> store_;
    std::filesystem::path spool_file_;
    std::unique_ptr<sql::SqlStore> spool_;
    bool told_ = false;  // the user knows that records are pending
};

// A recorder on a thread of its own, for programs whose threads must not
// wait for a database (the main program's GUI and relay threads). Jobs run
// in order; the recorder is made on that thread by the first job.
//
// Threads: mutex_ guards jobs_ and stopping_; the recorder is touched only
// by the worker thread. The destructor lets the jobs posted before it run
// (each is bounded by the store's time-outs), then joins.
class RecordsWorker {
public:
    using Job = std::function<void(Recorder& recorder)>;
    explicit RecordsWorker(std::function<std::unique_ptr<Recorder>()> open = &Recorder::FromSettings);
    ~RecordsWorker();
    RecordsWorker(const RecordsWorker&) = delete;
    RecordsWorker& operator=(const RecordsWorker&) = delete;

    void Post(Job job);

private:
    void Loop();

    std::function<std::unique_ptr<Recorder>()> open_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace records
