#pragma once
// Result codes of the device client: u32, 0 success. Local failures, the
// status codes a server answers (1..15) and the link's own codes (16 and
// up, see linkcore/link_errors.h) share one number space, so a code alone
// does not always tell its source: 1 is both "no answer" and a server's
// status 1.
//
// Every code that has a meaning of its own is one row of one table
// (rpc_result.cpp): its name, the sentence that tells a user what it means,
// and what it says about the way to the relay. Programs take their words
// from here; the main program says the kind in its own language
// (device/relay_fault.h).

#include <cstdint>
#include <string>

namespace rpc {

enum RpcResult : std::uint32_t {
    kRpcOk = 0,
    kRpcTimeout = 1,           // no answer within the time-out on the last attempt
    kRpcNotProvided = 2,       // operation not provided by this library variant
    kRpcMalformedAnswer = 3,   // wrong payload length, procedure number or sequence number
    kRpcWrongServer = 4,       // program number or version of the server differs
    kRpcNothingToTalk = 6,     // no send or receive side, no buffer, no answer frame,
                               // unregistered procedure, or a null destination
    kRpcLinkNotActive = 8,     // no link object, or the client is being destroyed
};

inline constexpr std::uint32_t kMaxServerStatus = 15;

// What a code says about the way from the caller to the relay.
enum class RpcResultKind {
    Success,
    NoAnswer,       // nothing came back in time: the line, its server or the relay is silent
    HubLinkBroken,  // the library has no working link to the frame hub
    Error,          // the relay or the library answered the call with an error
};

// The code in words ("no answer", "wrong server", "device status 5" ...).
std::string RpcResultText(std::uint32_t code);

// The code for a user: its sentence with the name ("no relay answers (no
// answer)"), or the name alone where there is no sentence.
std::string RpcResultSentence(std::uint32_t code);

// The kind of a code; Error for a code without a row.
RpcResultKind RpcResultKindOf(std::uint32_t code);

}  // namespace rpc
