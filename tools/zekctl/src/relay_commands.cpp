// Commands that talk to the relay through a device client library, as the
// main program does: connect, read with the checksum check, write with a
// fresh checksum.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "device/relay_record.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "password_input.h"
#include "recording.h"
#include "relay.h"
#include "support.h"
#include "tables.h"

namespace zekctl {

using zek::CDeviceClient;
using zek::ReadBlockResult;

namespace {

// Compared exactly, so a file of this name can still be given to diff as "./relay".
constexpr const char* kRelayWord = "relay";

// The hardware type from the device information; 0 (with a note) when it
// cannot be read, as the main program takes it.
std::int32_t RelayHardwareType(CDeviceClient& device, Output& output)
{
    zek::CDeviceInfo info;
    if (device.ReadDeviceInfo(info))
        return info.hardware_type;
    Note(output, "device information not read (" + LastFailure(device) + "): hardware type 0");
    return vlk::hardware::kNone;
}

// The bytes that the library in use carries: Callwire8 moves bytes 0..9
// and the checksum only, and reads bytes 10..14 back as zero.
std::array<std::uint8_t, 16> CarriedBytes(const CDeviceClient& device, vlk::dt_parameter block)
{
    block.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(block);
    if (device.library_file() == zek::kCallwire8Library)
        std::fill(block.block.begin() + 10, block.block.begin() + 15, 0);
    return block.block;
}

// What Fail added to err since it held `from` bytes, without "zekctl: "
// and the line end.
std::string FailureText(const Output& output, std::size_t from)
{
    std::string text = output.err.substr(std::min(from, output.err.size()));
    if (text.starts_with("zekctl: "))
        text.erase(0, 8);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The record of a read: the block as found when it was read, else the
// failure's text.
records::Record ReadRecord(const CDeviceClient& device, records::Operation operation, const vlk::dt_parameter* block,
                           const std::string& failure)
{
    records::Record record = zek::RelayRecord(device, operation);
    if (block)
        record.as_found = zek::RecordBlock(*block);
    record.result = failure.empty() ? records::Result::Ok : records::Result::Failed;
    record.message = failure;
    return record;
}

// Reads the relay's block as ReadRelayBlock does, and keeps the record.
bool ReadAndRecord(const Arguments& args, CDeviceClient& device, vlk::dt_parameter& block, Output& output)
{
    const std::size_t errors = output.err.size();
    const bool read = ReadRelayBlock(device, block, output);
    KeepRecord(args, ReadRecord(device, records::Operation::Read, read ? &block : nullptr, FailureText(output, errors)),
               output);
    return read;
}

std::string AbsolutePath(const std::string& file)
{
    std::error_code error;
    const auto path = std::filesystem::absolute(file, error);
    return error ? file : path.lexically_normal().string();
}

// Writes the block and reads it back; the record gets the block as left,
// the result and its message (a write not read back is not verified).
int WriteAndReadBack(CDeviceClient& device, const vlk::dt_parameter& block, records::Record& record, Output& output)
{
    const auto failed = [&](records::Result result, const std::string& message) {
        record.result = result;
        record.message = message;
        return Fail(output, message, kDeviceFailed);
    };
    if (!device.WriteParameters(block))
        return failed(records::Result::Failed,
                      vlk::ZekResources().String(zek::kWriteFailedText) + ": " + LastFailure(device) +
                          "\nthe relay will not take the set later; it may have taken it before the failure: "
                          "'zekctl read' shows which set it holds");
    // The relay has taken the set: a read-back that fails says so too.
    vlk::dt_parameter back;
    if (const ReadBlockResult read = device.ReadBlock(back); read != ReadBlockResult::Ok) {
        const std::string why = read == ReadBlockResult::ChecksumWrong
                                    ? "the block read back does not match its checksum"
                                    : "cannot read the relay's parameters: " + LastFailure(device);
        return failed(records::Result::ReadBackDiffers,
                      "the relay took the set, but reading it back failed (" + why + ")");
    }
    record.as_left = zek::RecordBlock(back);
    const auto sent = CarriedBytes(device, block);
    if (back.block != sent)
        return failed(records::Result::ReadBackDiffers, "the relay reads back " + HexBytes(back.block.data(), 16) +
                                                            " after " + HexBytes(sent.data(), 16) + " was written");
    record.result = records::Result::Ok;
    record.message = "written and read back equal";
    return kOk;
}

// The block as found before a write, for its record; none when the read
// fails (the write goes on) or nothing is recorded.
std::optional<records::Block> AsFound(const Arguments& args, CDeviceClient& device)
{
    vlk::dt_parameter found;
    if (!Recording(args) || device.ReadBlock(found) != ReadBlockResult::Ok)
        return std::nullopt;
    return zek::RecordBlock(found);
}

}  // namespace

int Info(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "info takes no arguments");
    const auto device = ConnectRelay(output);
    if (!device)
        return kDeviceFailed;
    zek::CDeviceInfo info;
    if (!device->ReadDeviceInfo(info))
        return Fail(output, "cannot read the device information: " + LastFailure(*device), kDeviceFailed);
    output.out = "library\t" + device->library_file() + "\n" +
                 "version\t" + std::to_string(info.version) + "\n" +
                 "label\t" + info.label + "\n" +
                 "hardware type\t" + std::to_string(info.hardware_type) + "\n" +
                 "family\t" + vlk::ZekResources().String(vlk::FamilyNameId(info.hardware_type)) + "\n";
    return kOk;
}

int Read(const Arguments& args, Output& output)
{
    std::int32_t range = vlk::range::kRelative;
    if (!args.positional.empty())
        return Fail(output, "read takes no FILE; write the set to one with -o FILE");
    if (!RangeOption(args, range, output))
        return kBadInput;
    const std::string file = OptionText(args, "output");
    if (!file.empty() && !MayWriteFile(args, file, output))
        return kBadInput;
    const auto device = ConnectRelay(output);
    if (!device)
        return kDeviceFailed;
    const std::size_t errors = output.err.size();
    vlk::dt_parameter block;
    const bool read = ReadRelayBlock(*device, block, output);
    block.range_type = range;
    int status = read ? kOk : kDeviceFailed;
    std::error_code error;
    if (read && !file.empty() && vlk::WriteParameterFile(file, block, &error) != vlk::ParameterFileWrite::Ok)
        status = Fail(output, "cannot write '" + file + "': " + error.message());
    const auto operation = file.empty() ? records::Operation::Read : records::Operation::StoreToFile;
    records::Record record = ReadRecord(*device, operation, read ? &block : nullptr, FailureText(output, errors));
    record.file = file.empty() ? file : AbsolutePath(file);
    KeepRecord(args, record, output);
    if (status != kOk)
        return status;
    if (file.empty())
        output.out = ParameterTable(block, FormatOption(args));
    else
        Note(output, "the relay's parameters are in '" + file + "'");
    return kOk;
}

int Write(const Arguments& args, Output& output)
{
    if (args.positional.size() != 1)
        return Fail(output, "write needs one FILE");
    const std::string& file = args.positional[0];
    vlk::dt_parameter block;
    if (!LoadFile(file, block, output))
        return kBadInput;
    if (const int status = AcceptWritePassword(args, output); status != kOk)
        return status;
    const auto device = ConnectRelay(output);
    if (!device)
        return kDeviceFailed;
    // A type that the line failed to bring is no type: the line failed.
    zek::CDeviceInfo info;
    if (!device->ReadDeviceInfo(info))
        return Fail(output, "cannot read the relay's hardware type: " + LastFailure(*device), kDeviceFailed);
    const std::int32_t relay_type = info.hardware_type;
    if (relay_type != block.hardware_type) {
        return Fail(output,
                    vlk::ZekResources().String(zek::kHardwareTypesDifferText) + " (the file's hardware type is " +
                        std::to_string(block.hardware_type) + ", the relay's " + std::to_string(relay_type) + ")",
                    kBadInput);
    }
    records::Record record = zek::RelayRecord(*device, records::Operation::Write);
    record.file = AbsolutePath(file);
    record.as_found = AsFound(args, *device);
    record.written = CarriedBytes(*device, block);
    const int status = WriteAndReadBack(*device, block, record, output);
    KeepRecord(args, record, output);
    if (status == kOk)
        Confirm(output, "written '" + file + "' to the relay and read back equal");
    return status;
}

int Trip(const Arguments& args, Output& output)
{
    if (args.options.contains("hex"))
        return TripFromHex(args, output);
    if (!args.positional.empty())
        return Fail(output, "trip takes no FILE");
    if (args.options.contains("hardware"))
        return Fail(output, "--hardware goes with --hex only: the relay reports its own");
    std::int32_t range = vlk::range::kRelative;
    if (!RangeOption(args, range, output))
        return kBadInput;
    const auto device = ConnectRelay(output);
    if (!device)
        return kDeviceFailed;
    const std::int32_t hardware = RelayHardwareType(*device, output);
    std::uint8_t raw[10] = {};
    const bool read = device->ReadTripValues(raw);
    records::Record kept = zek::RelayRecord(*device, records::Operation::TripValues);
    kept.result = read ? records::Result::Ok : records::Result::Failed;
    if (read)
        kept.trip_values.assign(std::begin(raw), std::end(raw));
    else
        kept.message = "cannot read the trip values: " + LastFailure(*device);
    KeepRecord(args, kept, output);
    if (!read)
        return Fail(output, kept.message, kDeviceFailed);
    vlk::TripValueRecord record;
    std::copy(std::begin(raw), std::end(raw), record.begin());
    output.out = TripTable(record, hardware, range, FormatOption(args));
    return kOk;
}

int Diff(const Arguments& args, Output& output)
{
    if (args.positional.size() != 2)
        return Fail(output, "diff needs two sets: FILE or relay, each");
    std::array<vlk::dt_parameter, 2> sets;
    const std::array<bool, 2> relay = {args.positional[0] == kRelayWord, args.positional[1] == kRelayWord};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!relay[i] && !LoadFile(args.positional[i], sets[i], output))
            return kBadInput;
    }
    // The relay has no range type: --range, else the file's beside it, else
    // relative. --range applies to both sides, so equal sets compare equal.
    std::int32_t range = relay[0] && relay[1] ? vlk::range::kRelative : sets[relay[0] ? 1 : 0].range_type;
    if (!RangeOption(args, range, output))
        return kBadInput;
    if (args.options.contains("range")) {
        for (vlk::dt_parameter& set : sets)
            set.range_type = range;
    }
    if (relay[0] || relay[1]) {
        const auto device = ConnectRelay(output);
        vlk::dt_parameter block;
        if (!device || !ReadAndRecord(args, *device, block, output))
            return kDeviceFailed;
        block.range_type = range;
        for (std::size_t i = 0; i < 2; ++i) {
            if (relay[i])
                sets[i] = block;
        }
    }
    const auto rows = DifferingRows(sets[0], sets[1]);
    for (const RowDifference& row : rows)
        output.out += row.name + "\t" + row.first + "\t" + row.second + "\n";
    return rows.empty() ? kOk : kDiffer;
}

}  // namespace zekctl
