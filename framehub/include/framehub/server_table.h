#pragma once
// Builds the eleven entries of the server table in index order.

#include <memory>
#include <vector>

#include "framehub/server_worker.h"

namespace framehub {

using ServerTable = std::vector<std::unique_ptr<CServerWorker>>;

ServerTable BuildServerTable(const CServerContext& context);

}  // namespace framehub
