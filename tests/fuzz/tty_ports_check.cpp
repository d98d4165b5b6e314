// What the serial line server reads of the machine's ttys, of any bytes:
// a kernel uevent from the netlink socket (its fields in any order say the
// same, and one that names a tty's addition is one); the names of the ttys
// in sysfs, listed in natural order (the same names, each stem's numbers
// ascending, a stem's unnumbered name first); and a sysfs attribute's
// number (a number written out reads back as itself).
//
// Input: the uevent up to the first 0xFF byte, then tty names separated by
// '/' (which no file name holds); the last name is also read as an
// attribute's text.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "uartgate/serial_port.h"

namespace fuzzcheck {

namespace {

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        parts.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& field : fields)
        out += field + '\0';
    return out;
}

constexpr long kTooLong = -2;

// The stem and number of a name: its trailing digits (-1 for none;
// kTooLong for ten digits or more, which are not compared here).
std::pair<std::string, long> Split(const std::string& name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    const std::string tail = name.substr(digits);
    const long number = tail.empty() ? -1 : tail.size() >= 10 ? kTooLong : std::stol(tail);
    return {name.substr(0, digits), number};
}

}  // namespace

std::string CheckTtyPorts(Input input)
{
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const std::size_t split = std::min(all.find('\xff'), all.size());
    const std::string_view event = all.substr(0, split);

    std::vector<std::string> fields = Split(event, '\0');
    const bool change = uartgate::IsTtyChange(event);
    std::reverse(fields.begin(), fields.end());
    if (uartgate::IsTtyChange(Joined(fields)) != change)
        return "the order of a uevent's fields changed its meaning";
    fields.push_back("SUBSYSTEM=tty");
    fields.push_back("ACTION=add");
    if (!uartgate::IsTtyChange(Joined(fields)))
        return "the addition of a tty was not taken for one";

    const std::string_view rest = split < all.size() ? all.substr(split + 1) : std::string_view();
    std::vector<std::string> names = Split(rest, '/');
    std::vector<std::string> sorted = names;
    uartgate::SortPortNames(sorted);
    if (!std::is_permutation(sorted.begin(), sorted.end(), names.begin(), names.end()))
        return "sorting the port names changed them";
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const auto before = Split(sorted[i - 1]);
        const auto after = Split(sorted[i]);
        const bool comparable = before.second != kTooLong && after.second != kTooLong;
        if (comparable && after < before)
            return "the port names are not in natural order";
    }

    const auto number = uartgate::ParseSysfsNumber(names.back());
    if (number && uartgate::ParseSysfsNumber(std::to_string(*number) + "\n") != number)
        return "an attribute's number written out reads back otherwise";
    return {};
}

}  // namespace fuzzcheck
