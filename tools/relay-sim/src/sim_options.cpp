/*
 * Turns the command line into a SimOptions, driven by a table that gives each option its name,
 * whether it takes a value, and a setter. ParseOptions looks an option up there, and the setter
 * parses, checks and stores the value. Defaults that depend on other options are filled in after
 * the loop. A failure ends the parse with earlier options already stored, so the result counts
 * only when ParseOptions returns true. One speed table serves the --baud check and both lookups
 * between baud rates and termios speeds.
 */
#include "sim_options.h"

#include <charconv>
#include <string_view>

#include "rpc_zek/zek_variant.h"

namespace relaysim {

// The header's extern declaration gives this const external linkage; without that include it would
// be private to its source file. --help and --version are listed but have no rule in kOptions, so
// ParseOptions would refuse them as unknown.
const char* const kUsage =
    "usage: relay-sim [options]\n"
    "  --device PATH      use this serial device instead of a new pseudo-terminal\n"
    "  --path-file FILE   also write the path of the line's device to FILE\n"
    "  --program 21|24    program number of the relay's RPC server (default 24)\n"
    "  --hardware N       hardware type reported (default 3 for 21, 6 for 24)\n"
    "  --label TEXT       device information label\n"
    "  --device-version N device information version (default 1)\n"
    "  --block HEX32      the 16-byte parameter block (default: the hardware's defaults)\n"
    "  --trip HEX20       the 10-byte trip record (default: zeros)\n"
    "  --store FILE       PC parameter file that keeps the block across writes and runs\n"
    "  --control FIFO     FIFO of commands that change the fault modes while running:\n"
    "                     silent|bad-checksum|wrong-program|noise|silent-after-write|ignore-writes|\n"
    "                     silent-writes on|off,\n"
    "                     late MS, late-once MS (the next answer only), status N\n"
    "  --silent --bad-checksum --wrong-program --noise --late MS --status N\n"
    "  --silent-after-write\n"
    "                     fault modes from the start (the last: silent once a write\n"
    "                     is taken and answered); SIGUSR1 toggles silent\n"
    "                     (stopped and continued, it drops what came on the line meanwhile)\n"
    "  --hangup-after N   hang up the line after N answers and end\n"
    "  --report FILE      append a line for each frame that follows a preamble:\n"
    "                     \"pause US baud N\", the gap after the preamble in\n"
    "                     microseconds and the speed the line's other side set\n"
    "  --requests FILE    append a line for each request frame that arrives, answered\n"
    "                     or not: \"procedure N\", the procedure it calls\n"
    "  --baud N           the line's speed (a standard rate, 1200 to 115200). On a\n"
    "                     pseudo-terminal every byte then takes its time on the wire\n"
    "                     (ten bits at 8N1) both ways; a --device is set to it (19200\n"
    "                     when not given). Without it a pseudo-terminal has no delay\n"
    "  -h, --help         this text\n"
    "  --version          the program's version\n"
    "The first line of output is the path of the device that the line server opens.\n";

namespace {

struct SpeedEntry {
    std::uint32_t baud;
    speed_t speed;
};
// termios speeds are codes that need not equal the baud rate, hence the pairs. A rate above 115200
// would also need the upper limit of --baud raised.
constexpr SpeedEntry kLineSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

// Reads two digits per byte, so N = 16 needs exactly 32 characters. On failure the bytes before
// the bad pair are already in out.
template <std::size_t N>
bool ParseHex(std::string_view text, std::array<std::uint8_t, N>& out)
{
    if (text.size() != 2 * N)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        const auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, out[i], 16);
        // "1f" gives 31; in "1g" from_chars stops after the 1 without an error, and only the check
        // of end catches it.
        if (ec != std::errc() || end != text.data() + 2 * i + 2)
            return false;
    }
    return true;
}

// from_chars takes no leading space or plus sign and reports overflow; the end check refuses
// "250ms". A number outside min to max is refused but stays in out.
bool ParseInt(std::string_view text, long min, long max, long& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

}  // namespace

std::optional<speed_t> LineSpeed(std::uint32_t baud)
{
    for (const SpeedEntry& entry : kLineSpeeds) {
        if (entry.baud == baud)
            return entry.speed;
    }
    return std::nullopt;
}

std::uint32_t BaudOfSpeed(speed_t speed)
{
    for (const SpeedEntry& entry : kLineSpeeds) {
        if (entry.speed == speed)
            return entry.baud;
    }
    return 0;
}

// Asks HardwareTypeFromLabel about each known label and returns the first match, so the mapping is
// not written down a second time here.
std::string LabelForHardware(int hardware)
{
    constexpr std::string_view kLabels[] = {"ZEK1-1 Version:", "ZEK1-2/3 Version:", "ZEK1-1*E Version:",
                                            "ZEK1-2/3*E Version:"};
    for (const std::string_view label : kLabels) {
        if (zek::HardwareTypeFromLabel(std::span(label.data(), label.size())) == hardware)
            return std::string(label);
    }
    return {};
}

namespace {

using Setter = bool (*)(std::string_view value, SimOptions& o);

struct OptionRule {
    std::string_view name;
    bool takes_value;
    Setter set;
};

// Parses into a long first, so out changes only on success. The cast does not check, so min and
// max must fit T, as 0 to 15 do for the 8-bit status.
template <typename T>
bool SetNumber(std::string_view value, long min, long max, T& out)
{
    long n = 0;
    if (!ParseInt(value, min, max, n))
        return false;
    out = static_cast<T>(n);
    return true;
}

// The flag setters return the true they assign; the text setters return false for an empty value.
// late-once, ignore-writes and silent-writes have no entry here; ApplyControlCommand takes them.
constexpr OptionRule kOptions[] = {
    {"--silent", false, [](std::string_view, SimOptions& o) { return o.faults.silent = true; }},
    {"--bad-checksum", false, [](std::string_view, SimOptions& o) { return o.faults.bad_checksum = true; }},
    {"--wrong-program", false, [](std::string_view, SimOptions& o) { return o.faults.wrong_program = true; }},
    {"--noise", false, [](std::string_view, SimOptions& o) { return o.faults.noise = true; }},
    {"--silent-after-write", false, [](std::string_view, SimOptions& o) { return o.faults.silent_after_write = true; }},
    {"--late", true,
     [](std::string_view v, SimOptions& o) {
         long ms = 0;
         const bool ok = ParseInt(v, 0, 60000, ms);
         o.faults.late = std::chrono::milliseconds(ms);
         return ok;
     }},
    {"--status", true, [](std::string_view v, SimOptions& o) { return SetNumber(v, 0, 15, o.faults.status); }},
    {"--program", true,
     [](std::string_view v, SimOptions& o) {
         // The range lets 22 and 23 through, so they are ruled out afterwards, when o.program
         // already holds them.
         return SetNumber(v, 21, 24, o.program) && (o.program != 22 && o.program != 23);
     }},
    {"--hardware", true, [](std::string_view v, SimOptions& o) { return SetNumber(v, 0, 255, o.hardware); }},
    {"--device-version", true, [](std::string_view v, SimOptions& o) { return SetNumber(v, 0, 0xFFFF, o.version); }},
    {"--hangup-after", true,
     [](std::string_view v, SimOptions& o) { return SetNumber(v, 1, 1000000000, o.hangup_after); }},
    {"--block", true,
     [](std::string_view v, SimOptions& o) {
         // The optional must hold an array before ParseHex can write through it; it stays set even
         // when the text is refused.
         std::array<std::uint8_t, 16> block{};
         o.block = block;
         return ParseHex(v, *o.block);
     }},
    {"--trip", true,
     [](std::string_view v, SimOptions& o) {
         std::array<std::uint8_t, 10> trip{};
         o.trip = trip;
         return ParseHex(v, *o.trip);
     }},
    {"--baud", true,
     [](std::string_view v, SimOptions& o) { return SetNumber(v, 1, 115200, o.baud) && LineSpeed(o.baud); }},
    {"--label", true, [](std::string_view v, SimOptions& o) { return !(o.label = std::string(v))->empty(); }},
    {"--device", true, [](std::string_view v, SimOptions& o) { return !(o.device = v).empty(); }},
    {"--path-file", true, [](std::string_view v, SimOptions& o) { return !(o.path_file = v).empty(); }},
    {"--store", true, [](std::string_view v, SimOptions& o) { return !(o.store = v).empty(); }},
    {"--control", true, [](std::string_view v, SimOptions& o) { return !(o.control = v).empty(); }},
    {"--report", true, [](std::string_view v, SimOptions& o) { return !(o.report = v).empty(); }},
    {"--requests", true, [](std::string_view v, SimOptions& o) { return !(o.requests = v).empty(); }},
};

}  // namespace

// A repeated option overwrites the earlier one: "--late 100 --late 200" leaves 200.
bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : kOptions) {
            if (r.name == name)
                rule = &r;
        }
        if (rule == nullptr) {
            error = "unknown option " + std::string(name);
            return false;
        }
        const bool has_value = !rule->takes_value || i + 1 < argc;
        // The next word is taken whatever it looks like: "--device --silent" names a device
        // "--silent". Testing has_value first keeps the index from passing the last word.
        const std::string_view value = rule->takes_value && has_value ? std::string_view(argv[++i]) : "";
        if (!has_value || !rule->set(value, options)) {
            error = "bad or missing value for " + std::string(name);
            return false;
        }
    }
    // Done after the loop so that --program counts wherever it stands. --hardware takes 0 to 255,
    // so a negative value means it was not given.
    if (options.hardware < 0)
        options.hardware = options.program == 21 ? 3 : 6;
    // For program 21 without --label, a known label must map to the hardware type; a given --label
    // is taken without this check.
    if (options.program == 21 && !options.label && LabelForHardware(options.hardware).empty()) {
        error = "no label gives program-21 clients hardware type " + std::to_string(options.hardware) +
                "; give one with --label";
        return false;
    }
    return true;
}

}  // namespace relaysim
