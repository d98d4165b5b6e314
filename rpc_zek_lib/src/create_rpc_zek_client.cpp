// The one export of libCallwire8.so and libCallwire32.so (besides the
// version record). Built twice from this source: VLK_CALLWIRE_VARIANT
// (8 or 32) selects the variant table.

#include <type_traits>

#include "rpc_zek/zek_link_client.h"

namespace {

static_assert(VLK_CALLWIRE_VARIANT == 8 || VLK_CALLWIRE_VARIANT == 32);
constexpr const zek::ZekVariant& kVariant = VLK_CALLWIRE_VARIANT == 8 ? zek::kCallwire8 : zek::kCallwire32;

}  // namespace

extern "C" __attribute__((visibility("default"))) dt_rpc_zek* CreateRpcZekClient(
    const char* client_name, const char* device, uint16_t first_number, uint16_t second_number)
{
    try {
        return new zek::ZekLinkClient(kVariant, client_name, device, first_number, second_number);
    } catch (...) {
        // No exception crosses the library boundary; out of memory gives no client.
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&CreateRpcZekClient), CreateRpcZekClientFn>);
