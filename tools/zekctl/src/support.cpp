/*
 * Turns command-line options and files into checked values and routes what a command says into one
 * shared Output, which holds the buffered out and err texts, the progress callback and the
 * verbosity. The number and hex readers keep one contract: on a bad value they report through
 * Fail, return false and leave the caller's variable as it was. A missing optional setting counts
 * as success, so the Required variants put Given in front. The readers drop the status that Fail
 * returns, so the exit status is left to their caller.
 */
#include "support.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "model/parameter_file.h"

namespace zekctl {

int Fail(Output& output, const std::string& message, int status)
{
    // Progress lines already sent cannot be taken back, but buffered output can, so a failed
    // command leaves no half result; err is appended to, so earlier messages stay.
    output.out.clear();
    output.err += "zekctl: " + message + "\n";
    return status;
}

void Note(Output& output, const std::string& text)
{
    if (output.progress && output.verbosity != Verbosity::Quiet)
        output.progress(text);
}

void Detail(Output& output, const std::string& text)
{
    if (output.progress && output.verbosity == Verbosity::Verbose)
        output.progress(text);
}

void Confirm(Output& output, const std::string& text)
{
    if (output.verbosity != Verbosity::Quiet)
        output.out += text + "\n";
}

bool OptionalNumber(const Arguments& args, std::string_view name, std::int32_t& value, Output& output)
{
    const auto it = args.options.find(name);
    if (it == args.options.end())
        return true;
    const auto number = ParseInt32(it->second);
    if (!number) {
        Fail(output, "--" + std::string(name) + " needs a whole number, not '" + it->second + "'");
        return false;
    }
    value = *number;
    return true;
}

namespace {

// Whether --NAME is given; false after Fail when it is not.
bool Given(const Arguments& args, std::string_view name, Output& output)
{
    if (args.options.contains(name))
        return true;
    Fail(output, "--" + std::string(name) + " is required here");
    return false;
}

}  // namespace

bool RequiredNumber(const Arguments& args, std::string_view name, std::int32_t& value, Output& output)
{
    // Given must run first: OptionalNumber takes a missing option as success and would leave value
    // at its default.
    return Given(args, name, output) && OptionalNumber(args, name, value, output);
}

bool RangeOption(const Arguments& args, std::int32_t& range, Output& output)
{
    if (!args.options.contains("range"))
        return true;
    // The number goes into a copy first, so --range 9 fails the check below with the caller's
    // range unchanged.
    std::int32_t value = range;
    if (!OptionalNumber(args, "range", value, output))
        return false;
    if (value < vlk::range::kW1 || value > vlk::range::kRelative) {
        Fail(output, "--range must be 1..6 (W1..W6) or 7 (relative), not " + std::to_string(value));
        return false;
    }
    range = value;
    return true;
}

bool HardwareOption(const Arguments& args, std::int32_t& hardware, Output& output)
{
    if (!args.options.contains("hardware"))
        return true;
    std::int32_t value = hardware;
    if (!OptionalNumber(args, "hardware", value, output))
        return false;
    if (!vlk::IsKnownHardwareType(value)) {
        std::string known;
        const auto& types = vlk::hardware::kKnown;
        // Three types 1, 2 and 3 would read "1, 2 or 3"; a single one gets no separator because i
        // == 0 is tested first.
        for (std::size_t i = 0; i < std::size(types); ++i)
            known += (i == 0 ? "" : i + 1 == std::size(types) ? " or " : ", ") + std::to_string(types[i]);
        Fail(output, "--hardware must be " + known + ", not " + std::to_string(value));
        return false;
    }
    hardware = value;
    return true;
}

bool RequiredHardware(const Arguments& args, std::int32_t& hardware, Output& output)
{
    return Given(args, "hardware", output) && HardwareOption(args, hardware, output);
}

bool HexOption(const Arguments& args, std::size_t bytes, std::vector<std::uint8_t>& value, Output& output)
{
    // Precondition: the caller has made sure that --hex is given, as the iterator is used without
    // a test for end().
    const std::string& text = args.options.find("hex")->second;
    const auto parsed = ParseHex(text, bytes);
    if (!parsed) {
        Fail(output, "--hex needs exactly " + std::to_string(2 * bytes) + " hex digits, not '" + text + "'");
        return false;
    }
    value = *parsed;
    return true;
}

bool RequiredRange(const Arguments& args, std::int32_t& range, Output& output)
{
    return Given(args, "range", output) && RangeOption(args, range, output);
}

std::string OptionText(const Arguments& args, std::string_view name)
{
    const auto it = args.options.find(name);
    // An option given with empty text and a missing one look the same to the caller.
    return it == args.options.end() ? std::string() : it->second;
}

bool MayWriteFile(const Arguments& args, const std::string& file, Output& output)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as existing. An error
    // other than absence gives another type than not_found and so refuses too.
    if (args.options.contains("force") ||
        std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found)
        return true;
    Fail(output, "'" + file + "' exists; give --force to replace it");
    return false;
}

bool LoadFile(const std::string& file, vlk::dt_parameter& block, Output& output)
{
    std::error_code error;
    switch (vlk::ReadParameterFile(file, block, &error)) {
    case vlk::ParameterFileRead::Ok:
        return true;
    case vlk::ParameterFileRead::CannotOpen:
        Fail(output, "cannot open '" + file + "': " + error.message());
        return false;
    case vlk::ParameterFileRead::WrongFile:
        break;
    }
    Fail(output, "'" + file + "' is not a parameter file");
    return false;
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    // Room for two digits and the terminating zero; %02x keeps the leading zero, so byte 0x0a
    // becomes "0a".
    char two[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

}  // namespace zekctl
