/*
 * Turns a result code into words. The table of named codes is searched first; a code without an
 * entry becomes a device status up to 15 and a link error above that.
 */
#include "rpc_basis/rpc_result.h"

#include <array>
#include <string_view>

#include "linkcore/link_errors.h"

namespace rpc {

namespace {

struct NamedCode {
    std::uint32_t code;
    std::string_view text;
};

constexpr std::array kNamedCodes{
    NamedCode{kRpcOk, "success"},
    NamedCode{kRpcTimeout, "no answer"},
    NamedCode{kRpcNotProvided, "not provided"},
    NamedCode{kRpcMalformedAnswer, "malformed answer"},
    NamedCode{kRpcWrongServer, "wrong server"},
    NamedCode{kRpcNothingToTalk, "nothing to talk through"},
    NamedCode{kRpcLinkNotActive, "link not active"},
    NamedCode{linkcore::kLinkNoBus, "no session bus"},
    NamedCode{linkcore::kLinkHubUnreachable, "frame hub not reachable"},
    NamedCode{linkcore::kLinkRegistrationRefused, "frame hub refused the registration"},
    NamedCode{linkcore::kLinkFrameRefused, "frame hub refused the frame"},
    NamedCode{linkcore::kLinkNoRequest, "no request to send"},
    NamedCode{linkcore::kLinkNotOpen, "link not open"},
};

}  // namespace

std::string RpcResultText(std::uint32_t code)
{
    // The first match wins, so a server's status 1 also reads "no answer".
    for (const NamedCode& named : kNamedCodes) {
        if (named.code == code)
            return std::string(named.text);
    }
    // Only unnamed codes get here: 5 gives "device status 5", while 1000 falls through to "link
    // error 1000".
    if (code <= kMaxServerStatus)
        return "device status " + std::to_string(code);
    return "link error " + std::to_string(code);
}

}  // namespace rpc
