#include "commands.h"

#include <algorithm>
#include <cstring>

#include "model/parameter_file.h"
#include "model/view_rows.h"

namespace zekctl {
namespace {

constexpr std::size_t kParameterHexBytes = 16;
constexpr std::size_t kTripHexBytes = 10;

int Fail(Output& output, const std::string& message)
{
    output.out.clear();
    output.err += "zekctl: " + message + "\n";
    return kBadInput;
}

// Reads --NAME as an i32 into value when given; false (and a message) when
// it is not a number.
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

bool RequiredNumber(const Arguments& args, std::string_view name, std::int32_t& value, Output& output)
{
    if (!args.options.contains(name)) {
        Fail(output, "--" + std::string(name) + " is required here");
        return false;
    }
    return OptionalNumber(args, name, value, output);
}

bool HexOption(const Arguments& args, std::size_t bytes, std::vector<std::uint8_t>& value, Output& output)
{
    const std::string& text = args.options.find("hex")->second;
    const auto parsed = ParseHex(text, bytes);
    if (!parsed) {
        Fail(output, "--hex needs exactly " + std::to_string(2 * bytes) + " hex digits, not '" + text + "'");
        return false;
    }
    value = *parsed;
    return true;
}

bool LoadFile(const std::string& file, vlk::dt_parameter& block, Output& output)
{
    std::error_code error;
    switch (vlk::ReadParameterFile(file, block, &error)) {
    case vlk::ParameterFileRead::kOk:
        return true;
    case vlk::ParameterFileRead::kCannotOpen:
        Fail(output, "cannot open '" + file + "': " + error.message());
        return false;
    case vlk::ParameterFileRead::kWrongFile:
        break;
    }
    Fail(output, "'" + file + "' is not a parameter file");
    return false;
}

// The block of `show`: from FILE or from --hex, then --range and --hardware.
bool ShowBlock(const Arguments& args, vlk::dt_parameter& block, Output& output)
{
    const bool hex = args.options.contains("hex");
    if (hex == (args.positional.size() == 1) || args.positional.size() > 1) {
        Fail(output, "show needs either one FILE or --hex");
        return false;
    }
    if (hex) {
        std::vector<std::uint8_t> bytes;
        if (!HexOption(args, kParameterHexBytes, bytes, output) ||
            !RequiredNumber(args, "hardware", block.hardware_type, output) ||
            !RequiredNumber(args, "range", block.range_type, output))
            return false;
        std::copy(bytes.begin(), bytes.end(), block.block.begin());
        return true;
    }
    return LoadFile(args.positional[0], block, output) &&
           OptionalNumber(args, "hardware", block.hardware_type, output) &&
           OptionalNumber(args, "range", block.range_type, output);
}

int Show(const Arguments& args, Output& output)
{
    vlk::dt_parameter block;
    if (!ShowBlock(args, block, output))
        return kBadInput;
    const vlk::CParaCalc calc;
    for (int row : vlk::ParameterViewRows(block.hardware_type)) {
        output.out += vlk::ParameterViewCell(calc, block, row, vlk::column::kName) + "\t" +
                      vlk::ParameterViewCell(calc, block, row, vlk::column::kValue) + "\t" +
                      vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup) + "\n";
    }
    return kOk;
}

int Trip(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "trip takes no FILE, only --hex");
    if (!args.options.contains("hex"))
        return Fail(output, "--hex is required here");
    std::vector<std::uint8_t> bytes;
    std::int32_t hardware = 0;
    std::int32_t range = 0;
    if (!HexOption(args, kTripHexBytes, bytes, output) || !RequiredNumber(args, "hardware", hardware, output) ||
        !RequiredNumber(args, "range", range, output))
        return kBadInput;
    vlk::TripValueRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    const vlk::CParaCalc calc;
    for (int row : vlk::TripViewRows(hardware)) {
        output.out += vlk::TripViewCell(calc, record, row, vlk::column::kName, range) + "\t" +
                      vlk::TripViewCell(calc, record, row, vlk::column::kValue, range) + "\n";
    }
    return kOk;
}

int Help(const Arguments& args, Output& output);

const std::vector<Command>& Table()
{
    static const std::vector<Command> table = {
        {"show", "FILE [--hardware N] [--range N]\n       zekctl show --hex HEX32 --hardware N --range N",
         "the parameter table of a parameter file or of 16 block bytes", {"hex", "hardware", "range"}, Show},
        {"trip", "--hex HEX20 --hardware N --range N",
         "the trip-value table of a 10-byte trip record", {"hex", "hardware", "range"}, Trip},
        {"help", "[COMMAND]", "this text, or the usage of one command", {}, Help},
    };
    return table;
}

const Command* Find(std::string_view name)
{
    const auto& table = Table();
    const auto it = std::find_if(table.begin(), table.end(), [name](const Command& c) { return c.name == name; });
    return it == table.end() ? nullptr : &*it;
}

std::string Usage(const Command& c)
{
    return "usage: zekctl " + std::string(c.name) + " " + std::string(c.usage) + "\n";
}

std::string GeneralHelp()
{
    std::string text =
        "usage: zekctl COMMAND [ARGUMENTS]\n"
        "Shows ZEK relay parameter blocks and trip records as the program's tables\n"
        "(one row a line, columns separated by a tab).\n\ncommands:\n";
    for (const Command& c : Table()) {
        text += "  " + std::string(c.name) + std::string(8 - std::min<std::size_t>(c.name.size(), 7), ' ') +
                std::string(c.summary) + "\n";
    }
    text +=
        "\nHEX32 is bytes 0..15 of a block, HEX20 bytes 0..9 of a trip record, as hex digits.\n"
        "--hardware N is the hardware type (1, 2, 3, 4, 6, 10), --range N the range type\n"
        "(1..6 = W1..W6, 7 = relative). For a FILE they replace the file's values.\n"
        "Exit status: 0 done, 2 bad input.\n";
    return text;
}

int Help(const Arguments& args, Output& output)
{
    if (args.positional.empty()) {
        output.out = GeneralHelp();
        return kOk;
    }
    const Command* c = args.positional.size() == 1 ? Find(args.positional[0]) : nullptr;
    if (!c)
        return Fail(output, "no such command '" + args.positional[0] + "'");
    output.out = Usage(*c);
    return kOk;
}

}  // namespace

int Run(const std::vector<std::string>& words, Output& output)
{
    if (words.empty()) {
        output.err = GeneralHelp();
        return kBadInput;
    }
    if (words[0] == "--help" || words[0] == "-h") {
        output.out = GeneralHelp();
        return kOk;
    }
    const Command* command = Find(words[0]);
    if (!command)
        return Fail(output, "unknown command '" + words[0] + "' (see zekctl --help)");
    Arguments args;
    std::string error;
    if (!ParseArguments({words.begin() + 1, words.end()}, command->options, args, error))
        return Fail(output, error + "\n" + Usage(*command));
    if (args.help) {
        output.out = Usage(*command);
        return kOk;
    }
    return command->run(args, output);
}

}  // namespace zekctl
