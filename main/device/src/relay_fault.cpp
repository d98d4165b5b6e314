#include "device/relay_fault.h"

#include "framehub/framehub_texts.h"
#include "lang/zek_texts.h"
#include "linkcore/link_errors.h"
#include "platform/single_instance.h"
#include "rpc_basis/rpc_result.h"
#include "uartgate/line_state.h"

namespace zek {

namespace {

struct FaultWords {
    RelayFault fault;
    std::uint32_t text_id;
};

constexpr FaultWords kFaultWords[] = {
    {RelayFault::RelaySilent, vlk::zek_text::kFaultRelaySilent},
    {RelayFault::LineNotConnected, vlk::zek_text::kFaultLineNotConnected},
    {RelayFault::LineServerGone, vlk::zek_text::kFaultLineServerGone},
    {RelayFault::HubGone, vlk::zek_text::kFaultHubGone},
    {RelayFault::RelayAnswered, vlk::zek_text::kFaultRelayAnswered},
};

// A call without an answer: the first link of the chain that is missing.
RelayFault SilentChain()
{
    if (!vlk::SingleInstanceLock::Holder(framehub::HubInstanceName()))
        return RelayFault::HubGone;
    const auto server = uartgate::RunningServer();
    if (!server)
        return RelayFault::LineServerGone;
    if (!uartgate::HoldsAListedPort(*server))
        return RelayFault::LineNotConnected;
    return RelayFault::RelaySilent;
}

}  // namespace

RelayFault DiagnoseFault(std::uint32_t result_code)
{
    // The hub answered, so it runs: a frame it refused is held by the link
    // behind it (a line server that is gone and does not start again, a
    // line not connected), or by a line that is busy.
    if (result_code == linkcore::kLinkFrameRefused)
        return SilentChain();
    switch (rpc::RpcResultKindOf(result_code)) {
    case rpc::RpcResultKind::Success:
        return RelayFault::None;
    case rpc::RpcResultKind::HubLinkBroken:
        return RelayFault::HubGone;
    case rpc::RpcResultKind::NoAnswer:
        return SilentChain();
    case rpc::RpcResultKind::Error:
        break;
    }
    return RelayFault::RelayAnswered;
}

std::string FaultText(RelayFault fault, std::uint32_t result_code)
{
    for (const FaultWords& words : kFaultWords) {
        if (words.fault != fault)
            continue;
        if (fault == RelayFault::RelayAnswered)
            return vlk::ZekResources().FormatString(words.text_id, {std::to_string(result_code)});
        return vlk::ZekResources().String(words.text_id);
    }
    return {};
}

}  // namespace zek
