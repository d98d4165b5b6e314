#pragma once
// The properties that the fuzz targets check, one function per target,
// shared by the libFuzzer programs and by the replay of their seed corpora
// and regression inputs in the ordinary tests. Each returns an empty text
// when the input keeps the property, else what went wrong.

#include <cstdint>
#include <span>
#include <string>

namespace fuzzcheck {

using Input = std::span<const std::uint8_t>;

// The PC file rules on these bytes, then a write and a read back.
std::string CheckParameterFile(Input input);
// The hub's check of a frame block handed to CDSendFrame (type word: the
// first two bytes, little-endian; the array: the rest), and what a monitor
// then receives.
std::string CheckHubFrame(Input input);
// The serial line server's check of a frame block handed to ZEKSendFrame
// (laid out as for CheckHubFrame), and the line frame it becomes.
std::string CheckLineSendFrame(Input input);
// A link's answer slot under a sequence of blocks, fetches and discards.
std::string CheckLinkAnswer(Input input);
// A device client operation whose answer block comes from the input,
// through the link's answer slots: the result code the client rules give.
std::string CheckDeviceAnswer(Input input);
// The handheld's set file read from the input, then written and read back.
std::string CheckPalmDatabase(Input input);
// A settings key file: read, written and read again.
std::string CheckKeyFile(Input input);
// zekctl's readers of command-line words, numbers and hex input.
std::string CheckZekctlArguments(Input input);
// zekctl's reader of a password file.
std::string CheckPasswordFile(Input input);
// The serial line server's reader of the "ExtraPorts" list.
std::string CheckExtraPorts(Input input);
// relay-sim on bytes from the line, and its control commands.
std::string CheckRelayRequests(Input input);
// Messages of any sizes on a frame pipe: framepipe::Receive and the pipes' reader.
std::string CheckFramePipe(Input input);
// A value typed for a row of the parameter view (the edit dialogs, zekctl set).
std::string CheckEditRowValue(Input input);
// The /proc/<pid>/stat line, a named event's creator record, a lock file's pid.
std::string CheckProcessRecords(Input input);
// Client and event names over the bus as names of system objects.
std::string CheckObjectName(Input input);
// A kernel uevent and the sysfs tree that the serial line server lists ports from.
std::string CheckTtyPorts(Input input);
// The print driver's page setup and column widths from the user settings.
std::string CheckPrintSettings(Input input);
// A window placement text and the main window's bar state from the settings.
std::string CheckPlacements(Input input);

}  // namespace fuzzcheck
