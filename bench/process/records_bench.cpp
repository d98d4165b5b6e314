// What keeping settings records costs: a record kept the way zekctl keeps
// it (the store opened, the schema checked, one insert) and on a recorder
// that stays open (the main program's records thread), in SQLite and on a
// PostgreSQL server on this machine (a Unix socket) started here; and the
// records list of 100,000 records as the records window asks for it (its
// first page of 500, newest first, whole and filtered) and whole, as the
// CSV export reads it.
//
//   vlk-bench-records [--records N] [--keeps N]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/relay_record.h"
#include "records/recorder.h"
#include "records_testing/sample_record.h"
#include "run_guard.h"
#include "stats.h"
#include "testsupport/postgres_server.h"
#include "testsupport/testsupport.h"

namespace {

using namespace bench;

constexpr int kWindowPage = 500;  // CRecordsWindow::kPage

// A write's record as the relay commands fill it.
records::Record WriteRecord(int i)
{
    records::Record r = records_testing::SampleWrite(records::TakenNow(records::Operation::Write).taken_utc_ms);
    r.port = zek::LinePortName();  // what taking a record costs: the port's name from the settings
    r.bay = "Abgang " + std::to_string(i % 40);
    r.user = i % 3 == 0 ? "anna" : "bernd";
    r.file = "/home/anna/ZEK/Abgang " + std::to_string(i % 40) + ".zek";
    r.note = i % 97 == 0 ? "nach Schutzpruefung" : "";
    r.operation = i % 4 == 0 ? records::Operation::Read : records::Operation::Write;
    r.taken_utc_ms -= static_cast<std::int64_t>(i) * 60000;
    return r;
}

struct Keeping {
    Summary per_run;   // a store opened, one record kept (zekctl)
    Summary kept;      // one record on an open recorder (the main program)
};

Keeping MeasureKeeping(const std::function<std::unique_ptr<records::RecordStore>()>& open,
                       const std::filesystem::path& spool, int keeps)
{
    Keeping k;
    std::vector<double> runs, kept;
    for (int i = 0; i < keeps; ++i) {
        StopIfInterrupted();
        const auto start = Clock::now();
        records::Recorder recorder(open(), spool);
        const auto outcome = recorder.Keep(WriteRecord(i));
        runs.push_back(ElapsedMs(start));
        Require(outcome.kept == records::KeepOutcome::Kept::Stored, "a record was not stored: " + outcome.reason);
    }
    records::Recorder recorder(open(), spool);
    for (int i = 0; i < keeps; ++i) {
        StopIfInterrupted();
        const auto start = Clock::now();
        const auto outcome = recorder.Keep(WriteRecord(i));
        kept.push_back(ElapsedMs(start));
        Require(outcome.kept == records::KeepOutcome::Kept::Stored, "a record was not stored: " + outcome.reason);
    }
    k.per_run = Summarise(runs);
    k.kept = Summarise(kept);
    return k;
}

// The median time of a list with this filter, and how many it gave.
std::pair<Summary, std::size_t> MeasureList(records::RecordStore& store, const records::Filter& filter)
{
    std::vector<double> times;
    std::size_t count = 0;
    for (int i = 0; i < 7; ++i) {
        StopIfInterrupted();
        std::vector<records::Record> list;
        const auto start = Clock::now();
        const records::Status s = store.List(filter, list);
        times.push_back(ElapsedMs(start));
        Require(s.ok(), "listing failed: " + s.message);
        count = list.size();
    }
    return {Summarise(times), count};
}

void Fill(records::RecordStore& store, int count)
{
    for (int i = 0; i < count; ++i) {
        const records::Status s = store.Add(WriteRecord(i));
        Require(s.ok(), "filling failed: " + s.message);
    }
}

int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::stoi(argv[i + 1]);
    }
    return fallback;
}

void Run(int record_count, int keeps)
{
    testsupport::TempDir dir;
    std::vector<Goal> goals;
    std::printf("\n8. Settings records: one record kept, %d times each (ms)\n%s\n", keeps,
                SummaryHeader("ms").c_str());
    const auto file = dir.path() / "records.sqlite";
    const Keeping sqlite = MeasureKeeping([&] { return records::OpenSqliteStore(file); }, dir.path() / "spool1", keeps);
    std::printf("%s\n", SummaryRow("SQLite, store opened + kept", sqlite.per_run).c_str());
    std::printf("%s\n", SummaryRow("SQLite, open recorder", sqlite.kept).c_str());
    goals.push_back({"SQLite: a record kept as zekctl keeps it, median ms", sqlite.per_run.median, true, 2});

    if (testsupport::PostgresServer::BinFolder().empty()) {
        std::printf("   PostgreSQL: the postgresql package is not installed, not measured\n");
    } else {
        testsupport::PostgresServer server;
        const std::string connection = server.ConnectionString();
        const Keeping pg = MeasureKeeping([&] { return records::OpenPostgresStore(connection); },
                                          dir.path() / "spool2", keeps);
        std::printf("%s\n", SummaryRow("PostgreSQL, connected + kept", pg.per_run).c_str());
        std::printf("%s\n", SummaryRow("PostgreSQL, open recorder", pg.kept).c_str());
        goals.push_back({"PostgreSQL: a record kept as zekctl keeps it, median ms", pg.per_run.median, true, 10});
    }

    const auto big = dir.path() / "big.sqlite";
    auto store = records::OpenSqliteStore(big);
    Fill(*store, record_count);
    std::printf("\n   %d records in SQLite: the records window's first page of %d, and the whole list (ms)\n%s\n",
                record_count, kWindowPage, SummaryHeader("ms").c_str());
    struct Case {
        const char* what;
        records::Filter filter;
    };
    records::Filter bay, search, user_since;
    bay.bay = "Abgang 7";
    search.search = "Schutzpruefung";
    user_since.user = "anna";
    user_since.since_utc_ms = records::TakenNow(records::Operation::Read).taken_utc_ms - 30LL * 24 * 3600 * 1000;
    const Case cases[] = {{"all, newest first", {}}, {"one bay", bay}, {"search in notes", search},
                          {"one user, last 30 days", user_since}};
    for (const Case& c : cases) {
        records::Filter page = c.filter;
        page.limit = kWindowPage;
        const auto [summary, count] = MeasureList(*store, page);
        std::printf("%s   (%zu records)\n", SummaryRow(std::string("window, ") + c.what, summary).c_str(), count);
        goals.push_back({std::string("records window, ") + c.what + ", median ms", summary.median, true, 100});
    }
    const auto [whole, count] = MeasureList(*store, {});
    std::printf("%s   (%zu records)\n", SummaryRow("whole list (CSV export)", whole).c_str(), count);
    PrintGoals(goals);
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("vlk-bench-records", [&] {
        Run(Option(argc, argv, "--records", 100000), Option(argc, argv, "--keeps", 200));
    });
}
