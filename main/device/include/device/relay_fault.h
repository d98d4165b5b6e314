#pragma once
// Why a relay operation failed, in the user's words: the relay does not
// answer, the serial line is not connected, the serial line server or the
// frame hub is gone, or the relay answered with an error. Told from the
// client's result code and, for a call without an answer, from the servers'
// single-instance locks and the line server's open ports. No Qt: the main
// program and zekctl name a fault alike.

#include <cstdint>
#include <string>

namespace zek {

enum class RelayFault { None, RelaySilent, LineNotConnected, LineServerGone, HubGone, RelayAnswered };

// Looks at the servers for a call that got no answer; call it off the GUI
// thread (it reads the line server's descriptors).
RelayFault DiagnoseFault(std::uint32_t result_code);

// The fault as a sentence of the program's texts (German built in, or the
// language pack's); an answered error names its code number.
std::string FaultText(RelayFault fault, std::uint32_t result_code);

}  // namespace zek
