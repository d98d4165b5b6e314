// Commands on parameter files and hex bytes; no relay involved.

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "passwords/password_store.h"
#include "model/edit_rules.h"
#include "model/parameter_file.h"
#include "model/view_rows.h"
#include "password_input.h"
#include "support.h"
#include "tables.h"

namespace zekctl {

namespace {

// HexOption gets these two counts, and the copies in ShowBlock and TripFromHex take their length
// from the parsed bytes, not from the destination. Neither count may therefore exceed the array it
// is copied into.
constexpr std::size_t kParameterHexBytes = 16;
constexpr std::size_t kTripHexBytes = 10;
constexpr const char* kDefaultNewFile = "new.zek";

// %g keeps six significant digits and drops trailing zeros: 0.50 becomes "0.5", 25.0 becomes "25".
// The longest result for a double fits well within the 32 characters.
std::string FormatLimit(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The row that ROW names: a row of the set's table by its name (as show
// prints it, blanks around it left out) or by its number.
std::optional<int> FindRow(const vlk::dt_parameter& block, const std::string& word)
{
    const vlk::CParaCalc calc;
    const std::vector<int> rows = vlk::ParameterViewRows(block.hardware_type);
    // A word that parses as an integer is looked up only as a row number. If the table for this
    // hardware type lacks that number, the search ends here and the names are not tried.
    if (const auto number = ParseInt32(word)) {
        if (std::find(rows.begin(), rows.end(), *number) != rows.end())
            return *number;
        return std::nullopt;
    }
    // Blanks count as one, and none at the ends: "Nennstrom (W2)" names "Nennstrom  (W2)".
    const auto words = [](const std::string& text) {
        // A blank is kept only after a non-blank, so leading blanks vanish and a run shrinks to
        // one; at most one can remain at the end, which pop_back removes. "  a  b " becomes "a b "
        // and then "a b". Only the space character counts as a blank, and case is left as it is.
        std::string out;
        for (char c : text) {
            if (c != ' ' || (!out.empty() && out.back() != ' '))
                out += c;
        }
        if (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    };
    // Both sides are normalised before the comparison; if two rows share a name, the first in
    // table order wins.
    for (int row : rows)
        if (words(vlk::ParameterViewCell(calc, block, row, vlk::column::kName)) == words(word))
            return row;
    return std::nullopt;
}

// The program changes the I>> stage only with the I>> password.
int AcceptIGrPassword(const Arguments& args, Output& output)
{
    // This comes before the prompt, so nobody is asked for a password when the check cannot go
    // ahead.
    if (const int status = IGrPasswordReadable(output); status != kOk)
        return status;
    std::string password;
    if (const int status = GetPassword(args, {"password-file", "I>> password: ", false}, password, output);
        status != kOk)
        return status;
    // CheckIGrPassword returns false both for a wrong password and after a failed store, so the
    // callback's flag tells the two apart. The callback holds a reference to the flag, which is
    // why the flag is declared before the store and outlives it.
    bool store_failed = false;
    zek::CPasswordStore store([&](const std::string&) { store_failed = true; });
    if (store.CheckIGrPassword(password))
        return kOk;
    // The first check stores the initial password, which only root may do.
    if (store_failed)
        return Fail(output, "the I>> password cannot be checked before root stores it in the machine settings "
                            "(as root: zekctl password seed-initial); nothing was changed",
                    kSettingsFailed);
    return Fail(output, "the I>> password is wrong; nothing was changed", kPasswordRefused);
}

// The block of `show`: from FILE or from --hex, then --range and --hardware.
bool ShowBlock(const Arguments& args, vlk::dt_parameter& block, Output& output)
{
    const bool hex = args.options.contains("hex");
    // The first test refuses FILE together with --hex as well as neither of them. The second is
    // needed for --hex with two files: there the first compares true with false and would let the
    // call pass.
    if (hex == (args.positional.size() == 1) || args.positional.size() > 1) {
        Fail(output, "show needs either one FILE or --hex");
        return false;
    }
    if (hex) {
        std::vector<std::uint8_t> bytes;
        // Raw bytes come without hardware type and range, so both options are mandatory here. The
        // chain stops at the first failure, before anything is copied into the block.
        if (!HexOption(args, kParameterHexBytes, bytes, output) ||
            !RequiredHardware(args, block.hardware_type, output) ||
            !RequiredRange(args, block.range_type, output))
            return false;
        std::copy(bytes.begin(), bytes.end(), block.block.begin());
        return true;
    }
    // Loading comes first so that the two options act on top of what the file holds; in the other
    // order the file would have the last word.
    return LoadFile(args.positional[0], block, output) &&
           HardwareOption(args, block.hardware_type, output) &&
           RangeOption(args, block.range_type, output);
}

}  // namespace

int Show(const Arguments& args, Output& output)
{
    vlk::dt_parameter block;
    if (!ShowBlock(args, block, output))
        return kBadInput;
    output.out = ParameterTable(block, FormatOption(args));
    return kOk;
}

int TripFromHex(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "trip takes no FILE");
    std::vector<std::uint8_t> bytes;
    std::int32_t hardware = 0;
    std::int32_t range = 0;
    // TripTable needs hardware type and range beside the ten bytes, so both must be given as
    // options.
    if (!HexOption(args, kTripHexBytes, bytes, output) || !RequiredHardware(args, hardware, output) ||
        !RequiredRange(args, range, output))
        return kBadInput;
    vlk::TripValueRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    output.out = TripTable(record, hardware, range, FormatOption(args));
    return kOk;
}


int New(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "new takes no FILE; name it with -o FILE");
    std::int32_t hardware = 0;
    if (!RequiredHardware(args, hardware, output))
        return kBadInput;
    // The default name passes through MayWriteFile like a name given with -o, and that check comes
    // before the set is built. The result of the command is the file, so `out` stays empty.
    const std::string file = args.options.contains("output") ? OptionText(args, "output") : kDefaultNewFile;
    if (!MayWriteFile(args, file, output))
        return kBadInput;
    std::error_code error;
    vlk::dt_parameter block;
    vlk::SetDefaultParameters(block, hardware);
    if (vlk::WriteParameterFile(file, block, &error) != vlk::ParameterFileWrite::Ok)
        return Fail(output, "cannot write '" + file + "': " + error.message());
    Note(output, "the default set of hardware type " + std::to_string(hardware) + " is in '" + file + "'");
    return kOk;
}

// All edits happen on a block in memory. The file is written only after row, value and, where
// needed, password have been accepted, so any earlier return leaves it as it was.
int Set(const Arguments& args, Output& output)
{
    if (args.positional.size() != 3)
        return Fail(output, "set needs FILE ROW VALUE");
    const std::string& file = args.positional[0];
    vlk::dt_parameter block;
    if (!LoadFile(file, block, output))
        return kBadInput;
    const auto row = FindRow(block, args.positional[1]);
    if (!row)
        return Fail(output, "the set has no row '" + args.positional[1] + "' (see zekctl show " + file + ")");
    const vlk::CParaCalc calc;
    const std::string name = vlk::ParameterViewCell(calc, block, *row, vlk::column::kName);
    // The outcome carries the result, the row's limits for the messages below, and whether the
    // edit touched the I>> stage.
    const vlk::RowEditOutcome outcome = vlk::EditRowValue(calc, block, *row, args.positional[2]);
    const std::string limits = FormatLimit(outcome.limits.lower) + " .. " + FormatLimit(outcome.limits.upper);
    switch (outcome.result) {
    case vlk::RowEditResult::Ok:
        break;
    case vlk::RowEditResult::NoEditor:
        return Fail(output, "'" + name + "' cannot be changed on hardware type " +
                                std::to_string(block.hardware_type) +
                                (*row == vlk::param_row::kRatedCurrent ? " (only its range: show --range N)" : ""));
    case vlk::RowEditResult::BadValue:
        return Fail(output, "'" + args.positional[2] + "' is no value of '" + name + "' (" + limits + ")");
    case vlk::RowEditResult::OutOfLimits:
        return Fail(output, "'" + name + "' takes " + limits + ", not " + args.positional[2]);
    }
    // Only the outcome of the edit shows that the password is needed, so it is asked for
    // afterwards. A refusal returns before the write, and the edited block is simply dropped.
    if (outcome.igr_stage) {
        if (const int status = AcceptIGrPassword(args, output); status != kOk)
            return status;
    }
    // The checksum must follow the edit and precede the write; computed earlier, it would belong
    // to the old values.
    block.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(block);
    std::error_code error;
    if (vlk::WriteParameterFile(file, block, &error) != vlk::ParameterFileWrite::Ok)
        return Fail(output, "cannot write '" + file + "': " + error.message());
    // The value is read back from the block, so the user sees it as show would print it, not as it
    // was typed.
    output.out = name + "\t" + vlk::ParameterViewCell(calc, block, *row, vlk::column::kValue) + "\n";
    return kOk;
}

}  // namespace zekctl
