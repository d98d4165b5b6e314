/*
 * Gives a new record its identity and surroundings, and turns its enumerations and times into text
 * and back. The id comes from random bits; time, offset, user and host are read from the system
 * when the record is taken. One constant table per enumeration serves both directions, so a value
 * and its word cannot drift apart. Printing a time uses the offset stored in the record, whereas
 * parsing one uses the time zone of the running process.
 */
#include "records/record.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace records {
namespace {

// A value and its word in the stored form.
template <typename T>
struct Word {
    T value;
    std::string_view word;
};
// Changing a word would make text stored with the old one unreadable to ValueOf. An enumerator
// without an entry gets an empty word.
constexpr std::array kOperationWords{
    Word<Operation>{Operation::Read, "read"},          Word<Operation>{Operation::Write, "write"},
    Word<Operation>{Operation::FetchFromFile, "fetch"}, Word<Operation>{Operation::StoreToFile, "store"},
    Word<Operation>{Operation::TripValues, "trip"},
};
constexpr std::array kResultWords{
    Word<Result>{Result::Ok, "ok"},
    Word<Result>{Result::Failed, "failed"},
    Word<Result>{Result::ReadBackDiffers, "read-back-differs"},
};

template <typename T, std::size_t N>
std::string_view WordOf(const std::array<Word<T>, N>& words, T value)
{
    for (const Word<T>& w : words) {
        if (w.value == value)
            return w.word;
    }
    return {};
}

template <typename T, std::size_t N>
std::optional<T> ValueOf(const std::array<Word<T>, N>& words, std::string_view word)
{
    // The comparison is exact, case included: "Read" gives nullopt.
    for (const Word<T>& w : words) {
        if (w.word == word)
            return w.value;
    }
    return std::nullopt;
}

std::string LoginName()
{
    // Goes by the effective user in the account database; LOGNAME counts only when there is no
    // entry, and the last resort is text such as "uid 1000".
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    if (const char* name = std::getenv("LOGNAME"))
        return name;
    return "uid " + std::to_string(::geteuid());
}

std::string HostName()
{
    // Zero-filled and passed one byte short, so the name ends in a zero even if gethostname cuts
    // it without adding one.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::int32_t LocalOffsetSeconds(std::time_t at)
{
    std::tm local{};
    ::localtime_r(&at, &local);
    // Seconds east of UTC with daylight saving as in force at that instant, such as 3600 for
    // +01:00.
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace

std::string MakeRecordId()
{
    std::array<std::uint8_t, 16> bits{};
    std::size_t got = 0;
    // getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on from
    // what it has got.
    while (got < bits.size()) {
        const ssize_t n = ::getrandom(bits.data() + got, bits.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            std::random_device device;  // the kernel's call is missing: the library's source
            for (; got < bits.size(); ++got)
                bits[got] = static_cast<std::uint8_t>(device());
        }
    }
    // The upper half of the byte becomes 4 and the lower half stays random: 0xAB turns into 0x4B.
    // Likewise 0xFF in byte 8 turns into 0xBF.
    bits[6] = static_cast<std::uint8_t>((bits[6] & 0x0f) | 0x40);  // version 4
    bits[8] = static_cast<std::uint8_t>((bits[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += kHex[bits[i] >> 4];
        id += kHex[bits[i] & 0x0f];
    }
    return id;
}

Record TakenNow(Operation operation)
{
    Record r;
    r.id = MakeRecordId();
    // Read once, so that the time and the offset belong to the same instant.
    const auto now = std::chrono::system_clock::now();
    r.taken_utc_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    r.utc_offset_s = LocalOffsetSeconds(std::chrono::system_clock::to_time_t(now));
    r.user = LoginName();
    r.host = HostName();
    r.operation = operation;
    return r;
}

std::string_view OperationWord(Operation operation)
{
    return WordOf(kOperationWords, operation);
}

std::optional<Operation> OperationFromWord(std::string_view word)
{
    return ValueOf(kOperationWords, word);
}

std::string_view ResultWord(Result result)
{
    return WordOf(kResultWords, result);
}

std::optional<Result> ResultFromWord(std::string_view word)
{
    return ValueOf(kResultWords, word);
}

std::string LocalTimeText(const Record& record)
{
    // The offset is added first and gmtime_r then splits the sum, so the reader's own time zone
    // has no effect.
    const std::time_t local = static_cast<std::time_t>(record.taken_utc_ms / 1000) + record.utc_offset_s;
    std::tm tm{};
    ::gmtime_r(&local, &tm);
    // The sign is printed separately, so the parts must not be negative: -12600 gives 3 hours and
    // 1800 / 60 = 30 minutes, "-03:30".
    const std::int32_t offset = record.utc_offset_s < 0 ? -record.utc_offset_s : record.utc_offset_s;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, record.utc_offset_s < 0 ? '-' : '+', offset / 3600,
                  offset % 3600 / 60);
    return text;
}

std::optional<std::int64_t> ParseLocalTime(std::string_view text)
{
    std::tm tm{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char rest = 0;
    const std::string s(text);
    // The closing %c matches only when something follows, which raises the count: "2027-01-03"
    // gives 3, "2027-01-03x" gives 4 and is refused. The longer forms below use the same trick.
    const int date_fields = std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest);
    if (date_fields == 3) {
        // a date alone: its local midnight
    } else if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                           &rest) == 6 ||
               std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &rest) == 5) {
    } else {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether daylight saving applied at that time.
    tm.tm_isdst = -1;
    const std::time_t at = std::mktime(&tm);
    // mktime shifts a day the month lacks instead of failing: 2027-02-30 becomes 2 March, and 2
    // differs from 30.
    if (at == static_cast<std::time_t>(-1) || tm.tm_mday != day)
        return std::nullopt;
    return static_cast<std::int64_t>(at) * 1000;
}

}  // namespace records
