/*
 * Turns result codes into words and kinds by looking them up in one constant table. The three
 * public functions share the same lookup, and differ in what they do for a code without a row: the
 * text is built from the number, the sentence falls back to that text, and the kind is Error. A
 * new code with its own meaning therefore needs just a row here.
 */
#include "rpc_basis/rpc_result.h"

#include <array>
#include <string_view>

#include "linkcore/link_errors.h"

namespace rpc {

namespace {

using Kind = RpcResultKind;

struct RpcResultWords {
    std::uint32_t code;
    // Must be filled in every row, since RpcResultText returns it without a fallback.
    std::string_view name;      // "no answer", "wrong server" ...
    std::string_view sentence;  // for a user ("no relay answers"); empty where the name says it
    RpcResultKind kind;
};

// The array's size follows from the rows. Codes must be unique, because the lookup takes the first
// match.
constexpr std::array kResultWords{
    RpcResultWords{kRpcOk, "success", "", Kind::Success},
    RpcResultWords{kRpcTimeout, "no answer", "no relay answers", Kind::NoAnswer},
    RpcResultWords{kRpcNotProvided, "not provided", "", Kind::Error},
    RpcResultWords{kRpcMalformedAnswer, "malformed answer", "the relay's answer does not fit the request",
                   Kind::Error},
    RpcResultWords{kRpcWrongServer, "wrong server", "wrong program on the relay", Kind::Error},
    RpcResultWords{kRpcNothingToTalk, "nothing to talk through", "", Kind::Error},
    RpcResultWords{kRpcLinkNotActive, "link not active", "the library has no link to the frame hub",
                   Kind::HubLinkBroken},
    RpcResultWords{linkcore::kLinkNoBus, "no session bus", "no session bus", Kind::HubLinkBroken},
    RpcResultWords{linkcore::kLinkHubUnreachable, "frame hub not reachable", "link to the hub lost",
                   Kind::HubLinkBroken},
    RpcResultWords{linkcore::kLinkRegistrationRefused, "frame hub refused the registration", "link to the hub lost",
                   Kind::HubLinkBroken},
    RpcResultWords{linkcore::kLinkFrameRefused, "frame hub refused the frame", "link to the hub lost",
                   Kind::HubLinkBroken},
    RpcResultWords{linkcore::kLinkNoRequest, "no request to send", "", Kind::Error},
    RpcResultWords{linkcore::kLinkNotOpen, "link not open", "link to the hub lost", Kind::HubLinkBroken},
};

// The row of a code; null for a code without one (a server's status, a
// link code the table does not know).
const RpcResultWords* FindRpcResult(std::uint32_t code)
{
    // The returned pointer refers to the static table and stays valid for the whole run.
    for (const RpcResultWords& words : kResultWords) {
        if (words.code == code)
            return &words;
    }
    return nullptr;
}

}  // namespace

std::string RpcResultText(std::uint32_t code)
{
    if (const RpcResultWords* words = FindRpcResult(code))
        return std::string(words->name);
    // Reached only without a row: 5 gives "device status 5", while a server's status 3 has already
    // become "malformed answer".
    if (code <= kMaxServerStatus)
        return "device status " + std::to_string(code);
    return "link error " + std::to_string(code);
}

std::string RpcResultSentence(std::uint32_t code)
{
    const RpcResultWords* words = FindRpcResult(code);
    // The null test must stay first, as the second one reads the row.
    if (words == nullptr || words->sentence.empty())
        return RpcResultText(code);
    return std::string(words->sentence) + " (" + std::string(words->name) + ")";
}

RpcResultKind RpcResultKindOf(std::uint32_t code)
{
    const RpcResultWords* words = FindRpcResult(code);
    return words != nullptr ? words->kind : RpcResultKind::Error;
}

}  // namespace rpc
