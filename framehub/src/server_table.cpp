/*
 * Builds one worker for each server index from 0 up to kServerCount, so an index is also the
 * position in the table. MakeEntry picks the class by the proxy field of the entry in
 * kServerKinds.
 */
#include "framehub/server_table.h"

#include "framehub/loop_back_entry.h"
#include "framehub/no_server_entry.h"
#include "framehub/server_proxy.h"

namespace framehub {

namespace {

std::unique_ptr<CServerWorker> MakeEntry(int index, const CServerContext& context)
{
    switch (kServerKinds[static_cast<std::size_t>(index)].proxy) {
    case ProxyKind::NoServer:
        return std::make_unique<CNoServerEntry>(index, context);
    case ProxyKind::Normal:
        return std::make_unique<CServerProxy>(index, context);
    case ProxyKind::LoopBack:
        return std::make_unique<CLoopBackEntry>(index, context);
    case ProxyKind::InProcess:
        return std::make_unique<CInProcessServerProxy>(index, context);
    }
    // Reached only by a value that none of the cases names.
    return nullptr;
}

}  // namespace

ServerTable BuildServerTable(const CServerContext& context)
{
    ServerTable table;
    table.reserve(kServerCount);
    for (int index = 0; index < kServerCount; ++index)
        table.push_back(MakeEntry(index, context));
    return table;
}

}  // namespace framehub
