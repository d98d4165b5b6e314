#include "process_records.h"

#include <charconv>

namespace vlk::detail {
namespace {

// The next field separated by blanks, moving pos past it; empty at the end.
std::string_view NextField(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\n')
        ++pos;
    return text.substr(start, pos - start);
}

template <typename Number>
bool WholeNumber(std::string_view field, Number& out)
{
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
    return ec == std::errc() && end == field.data() + field.size() && !field.empty();
}

}  // namespace

std::optional<ProcessStat> ParseProcessStat(std::string_view stat)
{
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string_view::npos)
        return std::nullopt;
    std::size_t pos = name_end + 1;
    ProcessStat out;
    std::string_view field;
    for (int number = 3; number <= 22; ++number) {  // fields after the name start at 3
        field = NextField(stat, pos);
        if (field.empty())
            return std::nullopt;
        if (number == 3) {
            const bool letter = field.size() == 1 && ((field[0] >= 'A' && field[0] <= 'Z') ||
                                                       (field[0] >= 'a' && field[0] <= 'z'));
            if (!letter)
                return std::nullopt;
            out.state = field[0];
        }
    }
    if (!WholeNumber(field, out.start))
        return std::nullopt;
    return out;
}

std::string FormatCreatorRecord(const CreatorRecord& record)
{
    return std::string(kCreatorRecordTag) + std::to_string(record.pid) + " " + std::to_string(record.start) + "\n";
}

std::optional<CreatorRecord> ParseCreatorRecord(std::string_view text)
{
    if (!text.starts_with(kCreatorRecordTag))
        return std::nullopt;
    std::size_t pos = kCreatorRecordTag.size();
    CreatorRecord out;
    if (!WholeNumber(NextField(text, pos), out.pid) || !WholeNumber(NextField(text, pos), out.start) ||
        out.pid <= 0 || out.start == 0)
        return std::nullopt;
    return out;
}

std::optional<pid_t> ParseLockHolder(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    long pid = 0;
    if (!WholeNumber(text.substr(0, digits), pid) || pid <= 0 || pid > 0x3FFFFFFF)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

}  // namespace vlk::detail
