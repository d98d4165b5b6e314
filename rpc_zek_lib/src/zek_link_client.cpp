/*
 * Binds the device client to a link made by a factory and owned here. Without a link the client
 * stays inactive; on destruction it is deactivated first, so the link is closed and deleted only
 * after use has ended.
 */
#include "rpc_zek/zek_link_client.h"

namespace zek {

ZekLinkClient::ZekLinkClient(const ZekVariant& variant, const char* client_name, const char* device,
                             std::uint16_t first_number, std::uint16_t second_number,
                             const CommLinkFactory& link_factory, rpc::RpcTiming timing)
    : ZekClient(variant, timing), link_(link_factory ? link_factory() : nullptr)
{
    if (!link_)
        return;
    link_->OpenLink(client_name, kLinkService, device, first_number, second_number);
    Attach(link_.get(), link_.get());
    SetLinkActive(true);
}

ZekLinkClient::~ZekLinkClient()
{
    SetLinkActive(false);
    if (link_) {
        link_->CloseLink();
        link_.reset();
    }
}

}  // namespace zek
