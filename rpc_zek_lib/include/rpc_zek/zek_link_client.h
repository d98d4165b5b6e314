#pragma once
// ZekLinkClient: a ZekClient that owns its link. Construction creates the
// link with the factory, opens it with (client name, "RPC_DSP", device,
// first, second) and attaches it; without a link (the factory gave null)
// every operation fails with 8. Destruction marks the link inactive, closes
// and deletes it before the core goes.

#include <functional>
#include <memory>

#include "linkcore/comm_link.h"
#include "rpc_zek/zek_client.h"

namespace zek {

using CommLinkFactory = std::function<CCommLinkWin*()>;

inline constexpr const char* kLinkService = "RPC_DSP";

class ZekLinkClient : public ZekClient {
public:
    ZekLinkClient(const ZekVariant& variant, const char* client_name, const char* device,
                  std::uint16_t first_number, std::uint16_t second_number,
                  const CommLinkFactory& link_factory = NewCommLinkWin, rpc::RpcTiming timing = {});
    ~ZekLinkClient() override;

private:
    std::unique_ptr<CCommLinkWin> link_;  // null when the factory gave none
};

}  // namespace zek
