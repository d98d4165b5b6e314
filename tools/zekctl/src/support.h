#pragma once
// Helpers that every command uses: failing with a status and a message,
// notes on the progress stream, and the readers of options and files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "model/parameter_block.h"

namespace zekctl {

// Drops what the command printed so far, adds "zekctl: MESSAGE" to err and
// returns status.
int Fail(Output& output, const std::string& message, int status = kBadInput);

// A line on the progress stream (stderr), at once; none with -q.
void Note(Output& output, const std::string& text);
// A step that only -v tells (the libraries tried on the way to the relay).
void Detail(Output& output, const std::string& text);
// A line that confirms what a command did ("connected ..."), on stdout;
// none with -q, which prints only data and errors.
void Confirm(Output& output, const std::string& text);

// --NAME as an i32 into value when given; false (after Fail) when it is no number.
bool OptionalNumber(const Arguments& args, std::string_view name, std::int32_t& value, Output& output);
// As OptionalNumber, but the option must be there.
bool RequiredNumber(const Arguments& args, std::string_view name, std::int32_t& value, Output& output);
// --range N (1..6 = W1..W6, 7 = relative) into range when given; false
// (after Fail) for any other number.
bool RangeOption(const Arguments& args, std::int32_t& range, Output& output);
// As RangeOption, but the option must be there.
bool RequiredRange(const Arguments& args, std::int32_t& range, Output& output);
// --hardware N into hardware when given; false (after Fail) for a number
// that is no hardware type of the model.
bool HardwareOption(const Arguments& args, std::int32_t& hardware, Output& output);
// As HardwareOption, but the option must be there.
bool RequiredHardware(const Arguments& args, std::int32_t& hardware, Output& output);
// --hex as exactly `bytes` bytes.
bool HexOption(const Arguments& args, std::size_t bytes, std::vector<std::uint8_t>& value, Output& output);
// The option's value, or "" when it is not given.
std::string OptionText(const Arguments& args, std::string_view name);

// Whether a command may write the file: one that exists (a link too) is
// replaced only with --force; false after Fail when it may not.
bool MayWriteFile(const Arguments& args, const std::string& file, Output& output);

// Reads a PC parameter file; false (after Fail) when it cannot be read.
bool LoadFile(const std::string& file, vlk::dt_parameter& block, Output& output);

// The 16 block bytes as hex digits.
std::string HexBytes(const std::uint8_t* bytes, std::size_t count);

}  // namespace zekctl
