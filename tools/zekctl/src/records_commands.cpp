// The settings records on the command line: list, show, note, bay, export.
// They read the store the settings name (the SQLite default, or the team's
// PostgreSQL database), after sending what waits in the spool.

#include <iostream>
#include <iterator>
#include <memory>

#include "records/record_sets.h"
#include "records/record_text.h"
#include "records/recorder.h"
#include "support.h"
#include "tables.h"

namespace zekctl {
namespace {

// Characters of an ID in the plain list; substr gives a shorter ID whole. The JSON form carries
// the full ID.
constexpr std::size_t kShortId = 8;

// The recorder of the settings; what waits in the spool is sent first (a
// failure to send is told, the command goes on with what is stored).
std::unique_ptr<records::Recorder> OpenRecords(Output& output)
{
    auto recorder = records::Recorder::FromSettings();
    std::string reason;
    if (!recorder->Flush(reason))
        Note(output, std::to_string(recorder->Pending()) + " settings records wait to be stored: " + reason);
    return recorder;
}

// Only StatusCode::Failed becomes kDeviceFailed; every other failing code is taken as a fault of
// the input and becomes kBadInput.
int StoreFailure(Output& output, const records::Status& status)
{
    return Fail(output, status.message, status.code == records::StatusCode::Failed ? kDeviceFailed : kBadInput);
}

// An absent block becomes a bare null and not an empty string, so a reader of the JSON can tell
// that no block was recorded.
std::string JsonBlock(const std::optional<records::Block>& block)
{
    return block ? JsonString(records::BlockHex(block)) : std::string("null");
}

// One object without a line end, so that the caller can place it in an array or alone. Texts go
// through JsonString for quoting, while the version, hardware type and utc_ms stay bare numbers.
std::string RecordJson(const records::Record& r)
{
    // The lambda runs at once. It converts one byte a call, so the digits are joined without any
    // separator between bytes; no values at all give null.
    const std::string trip = r.trip_values.empty() ? std::string("null") : [&] {
        std::string hex;
        for (std::uint8_t b : r.trip_values)
            hex += HexBytes(&b, 1);
        return JsonString(hex);
    }();
    return "{\"id\": " + JsonString(r.id) + ", \"time\": " + JsonString(records::LocalTimeText(r)) +
           ", \"utc_ms\": " + std::to_string(r.taken_utc_ms) + ", \"user\": " + JsonString(r.user) +
           ", \"host\": " + JsonString(r.host) + ", \"port\": " + JsonString(r.port) +
           ", \"library\": " + JsonString(r.library) + ", \"label\": " + JsonString(r.device_label) +
           ", \"version\": " + std::to_string(r.device_version) +
           ", \"hardware\": " + std::to_string(r.hardware_type) +
           ", \"operation\": " + JsonString(std::string(records::OperationWord(r.operation))) +
           ", \"result\": " + JsonString(std::string(records::ResultWord(r.result))) +
           ", \"message\": " + JsonString(r.message) + ", \"bay\": " + JsonString(r.bay) +
           ", \"note\": " + JsonString(r.note) + ", \"file\": " + JsonString(r.file) +
           ", \"as_found\": " + JsonBlock(r.as_found) + ", \"written\": " + JsonBlock(r.written) +
           ", \"as_left\": " + JsonBlock(r.as_left) + ", \"trip_values\": " + trip + "}";
}

// One field a line, its name and value parted by a tab. Fields without a value keep their line, so
// the fixed part has the same lines for every record.
std::string ShowText(const records::Record& r)
{
    std::string text = "id\t" + r.id + "\ntime\t" + records::LocalTimeText(r) + "\nuser\t" + r.user + "\nhost\t" +
                       r.host + "\nport\t" + r.port + "\nlibrary\t" + r.library + "\nlabel\t" + r.device_label +
                       "\nversion\t" + std::to_string(r.device_version) + "\nhardware type\t" +
                       std::to_string(r.hardware_type) + "\noperation\t" +
                       std::string(records::OperationWord(r.operation)) + "\nresult\t" +
                       std::string(records::ResultWord(r.result)) + "\nmessage\t" + r.message + "\nbay\t" + r.bay +
                       "\nnote\t" + r.note + "\nfile\t" + r.file + "\nas found\t" + records::BlockHex(r.as_found) +
                       "\nwritten\t" + records::BlockHex(r.written) + "\nas left\t" + records::BlockHex(r.as_left) +
                       "\n";
    // Differences need both ends: a record that lacks the block as found or as left gets no
    // "changed" lines. Each line gives the row's name, its value as found, then its value as left.
    if (r.as_found && r.as_left) {
        for (const RowDifference& row : DifferingRows(records::FoundSet(r), records::LeftSet(r)))
            text += "changed\t" + row.name + "\t" + row.first + "\t" + row.second + "\n";
    }
    return text;
}

// The text argument, or standard input when it is "-" (a note longer than
// the system lets one argument be).
std::string TextArgument(const std::string& given)
{
    if (given != "-")
        return given;
    // Reads to the end of input and keeps every byte, line ends included; stream buffer iterators
    // do not skip white space.
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// The body shared by note and bay: set is the store's member function to call, and what names the
// field in the messages. The argument count is checked before the records are opened, so a wrong
// call sends nothing from the spool.
int SetText(const Arguments& args, Output& output, const char* what,
            records::Status (records::RecordStore::*set)(const std::string&, const std::string&))
{
    if (args.positional.size() != 2)
        return Fail(output, std::string("records ") + what + " needs an ID and a text (- for standard input)");
    auto recorder = OpenRecords(output);
    // The spool has been flushed by now, so a record that was still waiting there can be found by
    // its ID if the sending worked. Standard input is read only at this point, when the text is
    // "-".
    if (const records::Status s = (recorder->store().*set)(args.positional[0], TextArgument(args.positional[1]));
        !s.ok())
        return StoreFailure(output, s);
    Note(output, std::string(what) + " of record " + args.positional[0] + " set");
    return kOk;
}

}  // namespace

// The arguments and --since are checked before OpenRecords, so bad input is refused without
// touching the store.
int RecordsList(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "records list takes no arguments");
    records::Filter filter;
    // A missing --since and an empty one both leave since_utc_ms unset, which means no lower limit
    // on the time.
    if (const std::string since = OptionText(args, "since"); !since.empty()) {
        filter.since_utc_ms = records::ParseLocalTime(since);
        if (!filter.since_utc_ms)
            return Fail(output, "--since needs a date YYYY-MM-DD or a time YYYY-MM-DD HH:MM, not '" + since + "'");
    }
    filter.bay = OptionText(args, "bay");
    auto recorder = OpenRecords(output);
    std::vector<records::Record> list;
    if (const records::Status s = recorder->store().List(filter, list); !s.ok())
        return StoreFailure(output, s);
    const TableFormat format = FormatOption(args);
    if (format == TableFormat::Csv) {
        output.out = records::RecordsCsv(list);
    } else if (format == TableFormat::Json) {
        // Builds the array by hand, with the separator before each record but the first: no
        // records give "[]", two give "[{...},", a line end, and " {...}]".
        output.out = "[";
        for (std::size_t i = 0; i < list.size(); ++i)
            output.out += (i ? ",\n " : "") + RecordJson(list[i]);
        output.out += "]\n";
    } else {
        // Seven columns parted by tabs and no heading; an empty list prints nothing and is still
        // kOk.
        for (const records::Record& r : list)
            output.out += r.id.substr(0, kShortId) + "\t" + records::LocalTimeText(r) + "\t" + r.user + "\t" +
                          std::string(records::OperationWord(r.operation)) + "\t" +
                          std::string(records::ResultWord(r.result)) + "\t" + r.bay + "\t" + r.file + "\n";
    }
    return kOk;
}

int RecordsShow(const Arguments& args, Output& output)
{
    if (args.positional.size() != 1)
        return Fail(output, "records show needs one ID");
    auto recorder = OpenRecords(output);
    records::Record record;
    if (const records::Status s = recorder->store().Find(args.positional[0], record); !s.ok())
        return StoreFailure(output, s);
    // Only JSON is a case of its own: any other format, CSV included, gives the text form.
    output.out = FormatOption(args) == TableFormat::Json ? RecordJson(record) + "\n" : ShowText(record);
    return kOk;
}

int RecordsNote(const Arguments& args, Output& output)
{
    return SetText(args, output, "note", &records::RecordStore::SetNote);
}

int RecordsBay(const Arguments& args, Output& output)
{
    return SetText(args, output, "bay", &records::RecordStore::SetBay);
}

// Takes the whole store with a default filter and writes it with the same CSV writer as the list.
// Unlike the list, it does not look at --since, --bay or the format option.
int RecordsExport(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "records export takes no arguments");
    auto recorder = OpenRecords(output);
    std::vector<records::Record> list;
    if (const records::Status s = recorder->store().List({}, list); !s.ok())
        return StoreFailure(output, s);
    output.out = records::RecordsCsv(list);
    return kOk;
}

}  // namespace zekctl
