/*
 * Turns the bytes of a set file into a PalmDatabase and back. Parsing runs in two stages on a
 * local database: the header stage proves the size that the record stage relies on, and the result
 * reaches the caller only after both pass. Building appends fields strictly in file order, so the
 * sequence of writes is itself the layout and must match the offsets the reader uses. The helpers
 * at the top do no bounds checks of their own.
 */
#include "palmcallwire/palm_database.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

#include "palmcallwire/set_names.h"

namespace palm {
namespace {

constexpr std::size_t kNameFieldSize = 32;
constexpr std::size_t kGapSize = 2;  // the two zero bytes after the record list
constexpr std::uint16_t kResourceAttribute = 0x0001;
constexpr std::int64_t kUnixToPalmSeconds = 2082844800;  // 1904-01-01 to 1970-01-01

// Header offsets.
constexpr std::size_t kAttributesAt = 32;
constexpr std::size_t kVersionAt = 34;
constexpr std::size_t kCreatedAt = 36;
constexpr std::size_t kModifiedAt = 40;
constexpr std::size_t kBackedUpAt = 44;
constexpr std::size_t kModificationNumberAt = 48;
constexpr std::size_t kTypeAt = 60;
constexpr std::size_t kCreatorAt = 64;
constexpr std::size_t kSeedAt = 68;
constexpr std::size_t kNextListAt = 72;
constexpr std::size_t kCountAt = 76;

using Bytes = std::span<const std::uint8_t>;

// Readers for offsets the caller has checked against the size.
std::uint16_t Be16(Bytes b, std::size_t at)
{
    // Bytes 01 2C give 1 * 256 + 44 = 300.
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

std::uint32_t Be24(Bytes b, std::size_t at)
{
    return std::uint32_t{b[at]} << 16 | std::uint32_t{b[at + 1]} << 8 | b[at + 2];
}

std::uint32_t Be32(Bytes b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | Be24(b, at + 1);
}

void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    // Emits the highest of the requested bytes first and drops whatever lies above them: with
    // bytes = 3 the shifts are 16, 8 and 0, so a unique id keeps its low 24 bits.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t field)
{
    // Longer text is cut to the field and shorter text zero-filled, so exactly field bytes are
    // added and later offsets hold. Text that fills the field gets no zero byte.
    const std::size_t n = std::min(text.size(), field);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), field - n, 0);
}

bool FieldIs(Bytes b, std::size_t at, const char* text)
{
    // Compares four bytes only; the literal's closing zero is not part of the file's field.
    return std::memcmp(b.data() + at, text, 4) == 0;
}

PdbProblem ReadHeader(Bytes b, PalmDatabase& db)
{
    // Must come first: every fixed header offset read below lies within these 78 bytes.
    if (b.size() < kHeaderSize)
        return PdbProblem::TooShort;
    if (b.size() > kMaxFileSize)
        return PdbProblem::TooLarge;
    db.attributes = Be16(b, kAttributesAt);
    if (db.attributes & kResourceAttribute)
        return PdbProblem::ResourceDatabase;
    if (!FieldIs(b, kTypeAt, kDatabaseType) || !FieldIs(b, kCreatorAt, kDatabaseCreator))
        return PdbProblem::WrongType;
    if (Be32(b, kNextListAt) != 0)
        return PdbProblem::ChainedRecordList;
    const auto* name = reinterpret_cast<const char*>(b.data());
    // strnlen stops at the field's end, so a name that fills all 32 bytes without a zero byte is
    // still read within bounds.
    db.name.assign(name, strnlen(name, kNameFieldSize));
    db.version = Be16(b, kVersionAt);
    db.created = Be32(b, kCreatedAt);
    db.modified = Be32(b, kModifiedAt);
    db.backed_up = Be32(b, kBackedUpAt);
    db.modification_number = Be32(b, kModificationNumberAt);
    db.unique_id_seed = Be32(b, kSeedAt);
    return PdbProblem::None;
}

// The record entries, their data and the name rules.
PdbProblem ReadRecords(Bytes b, PalmDatabase& db)
{
    const std::size_t count = Be16(b, kCountAt);
    const std::size_t list_end = kHeaderSize + count * kRecordEntrySize;
    // With this check passed, every entry read in the loop lies inside the file, and the resize
    // below is bounded by the file's real size.
    if (list_end > b.size())
        return PdbProblem::RecordListCut;
    std::set<std::string, std::less<>> names;
    db.records.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeaderSize + i * kRecordEntrySize;
        const std::size_t start = Be32(b, entry);
        // A start equal to list_end is accepted, so the two gap bytes that the builder writes are
        // not required of a file.
        if (start < list_end || start > b.size())
            return PdbProblem::RecordOutsideFile;
        // An entry stores no length, so a record ends where the next one starts, or at the end of
        // the file for the last. With two records at 96 and 141 in a 186-byte file, both come to
        // 45 bytes.
        const std::size_t end = i + 1 < count ? Be32(b, entry + kRecordEntrySize) : b.size();
        if (end > b.size())
            return PdbProblem::RecordOutsideFile;
        // Tested before the subtraction, which is unsigned and would wrap for a record that starts
        // after its successor.
        if (end < start)
            return PdbProblem::RecordsOutOfOrder;
        if (end - start != kSetRecordSize)
            return PdbProblem::WrongRecordSize;
        PalmRecord& record = db.records[i];
        record.attributes = b[entry + 4];
        record.unique_id = Be24(b, entry + 5);
        std::memcpy(&record.set, b.data() + start, kSetRecordSize);
        const auto name = NameOf(record.set);
        if (!name)
            return PdbProblem::NameNotTerminated;
        if (name->empty())
            return PdbProblem::EmptyName;
        // The comparison uses the name up to its zero byte, so two sets that differ only in the
        // bytes behind it are duplicates.
        if (!names.insert(*name).second)
            return PdbProblem::DuplicateName;
    }
    return PdbProblem::None;
}

}  // namespace

const char* PdbProblemText(PdbProblem problem)
{
    // Without a default label, compilers can warn when a new enumerator has no text; the return
    // after the switch serves values outside the enumeration. The texts are worded to follow a
    // colon in a longer sentence.
    switch (problem) {
    case PdbProblem::None: return "no problem";
    case PdbProblem::TooShort: return "it is shorter than its header";
    case PdbProblem::TooLarge: return "it is larger than any set file";
    case PdbProblem::ResourceDatabase: return "it is a resource database";
    case PdbProblem::WrongType: return "it is not a ZEK set database (type or creator)";
    case PdbProblem::ChainedRecordList: return "it names a second record list";
    case PdbProblem::RecordListCut: return "its record list runs past the end";
    case PdbProblem::RecordOutsideFile: return "a record lies outside the file";
    case PdbProblem::RecordsOutOfOrder: return "its records are out of order";
    case PdbProblem::WrongRecordSize: return "a record is not 45 bytes long";
    case PdbProblem::NameNotTerminated: return "a set name is not terminated";
    case PdbProblem::EmptyName: return "a set has no name";
    case PdbProblem::DuplicateName: return "two sets have the same name";
    }
    return "unknown problem";
}

PdbProblem ParsePalmDatabase(std::span<const std::uint8_t> bytes, PalmDatabase& out)
{
    PalmDatabase db;
    if (const PdbProblem p = ReadHeader(bytes, db); p != PdbProblem::None)
        return p;
    if (const PdbProblem p = ReadRecords(bytes, db); p != PdbProblem::None)
        return p;
    out = std::move(db);
    return PdbProblem::None;
}

std::vector<std::uint8_t> BuildPalmDatabase(const PalmDatabase& db)
{
    const std::size_t count = db.records.size();
    // One record starts at 78 + 8 + 2 = 88 and two start at 96. A full list of 65535 sets makes
    // 3473435 bytes, which stays below kMaxFileSize, so ReadHeader accepts it.
    const std::size_t first_record = kHeaderSize + count * kRecordEntrySize + kGapSize;
    std::vector<std::uint8_t> out;
    out.reserve(first_record + count * kSetRecordSize);
    // Cutting to 31 bytes leaves at least one zero byte in the 32-byte field.
    PutText(out, db.name.substr(0, kNameFieldSize - 1), kNameFieldSize);
    // ReadHeader refuses a file with the resource bit set, so it is cleared here; the other
    // attribute bits pass through.
    PutBe(out, db.attributes & ~kResourceAttribute, 2);
    PutBe(out, db.version, 2);
    for (const std::uint32_t v : {db.created, db.modified, db.backed_up, db.modification_number})
        PutBe(out, v, 4);
    PutBe(out, 0, 4);  // app info
    PutBe(out, 0, 4);  // sort info
    PutText(out, kDatabaseType, 4);
    PutText(out, kDatabaseCreator, 4);
    PutBe(out, db.unique_id_seed, 4);
    PutBe(out, 0, 4);  // next record list
    PutBe(out, static_cast<std::uint32_t>(count), 2);
    for (std::size_t i = 0; i < count; ++i) {
        PutBe(out, static_cast<std::uint32_t>(first_record + i * kSetRecordSize), 4);
        out.push_back(db.records[i].attributes);
        PutBe(out, db.records[i].unique_id, 3);
    }
    out.insert(out.end(), kGapSize, 0);
    for (const PalmRecord& record : db.records) {
        // The struct can be copied byte for byte because it holds only byte arrays and its size is
        // asserted to be 45, without padding.
        const auto* set = reinterpret_cast<const std::uint8_t*>(&record.set);
        out.insert(out.end(), set, set + kSetRecordSize);
    }
    return out;
}

std::uint32_t PalmTime(std::int64_t unix_seconds)
{
    // Unix time 0 becomes 2082844800. The sum fits 32 bits up to Unix second 2212122495, which
    // falls in 2040.
    return static_cast<std::uint32_t>(unix_seconds + kUnixToPalmSeconds);
}

}  // namespace palm
