// Commands on parameter files and hex bytes; no relay involved.

#include <algorithm>

#include "support.h"
#include "tables.h"

namespace zekctl {

namespace {

constexpr std::size_t kParameterHexBytes = 16;
constexpr std::size_t kTripHexBytes = 10;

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
            !RequiredRange(args, block.range_type, output))
            return false;
        std::copy(bytes.begin(), bytes.end(), block.block.begin());
        return true;
    }
    return LoadFile(args.positional[0], block, output) &&
           OptionalNumber(args, "hardware", block.hardware_type, output) &&
           RangeOption(args, block.range_type, output);
}

}  // namespace

int Show(const Arguments& args, Output& output)
{
    vlk::dt_parameter block;
    if (!ShowBlock(args, block, output))
        return kBadInput;
    output.out = ParameterTable(block, args.options.contains("csv"));
    return kOk;
}

int TripFromHex(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "trip takes no FILE");
    std::vector<std::uint8_t> bytes;
    std::int32_t hardware = 0;
    std::int32_t range = 0;
    if (!HexOption(args, kTripHexBytes, bytes, output) || !RequiredNumber(args, "hardware", hardware, output) ||
        !RequiredRange(args, range, output))
        return kBadInput;
    vlk::TripValueRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    output.out = TripTable(record, hardware, range, args.options.contains("csv"));
    return kOk;
}

}  // namespace zekctl
