#pragma once
// One registered client of the serial line server.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framequeue/frame_block.h"
#include "framequeue/frame_queue.h"
#include "platform/events.h"
#include "platform/unique_fd.h"

namespace uartgate {

// The process that registered a client; only it may act on the record.
using ClientOwner = pid_t;

struct CSerialClient {
    using Pair = std::pair<std::int32_t, std::int32_t>;  // (request address, answer address)

    CSerialClient(std::int32_t client_id, std::string client_name, ClientOwner client_owner,
                  std::string client_connection)
        : id(client_id), name(std::move(client_name)), owner(client_owner), connection(std::move(client_connection))
    {
    }

    bool HasRequestAddress(std::int32_t address) const;
    bool HasAnswerAddress(std::int32_t address) const;

    const std::int32_t id;
    const std::string name;  // kept, not used further
    const ClientOwner owner;
    const std::string connection;  // the bus connection it registered through; "" for none

    // Guarded by the server lock of CSerialCore. An event that the server
    // created (the client had not made it yet) is removed by name when the
    // client goes or takes another event.
    std::unique_ptr<vlk::NamedEvent> event;
    std::vector<Pair> pairs;  // each pair at most once, in the order added
    // The server's end of the client's frame pipe, when it opened one: its
    // frames are pushed there instead of into `inbound`.
    std::shared_ptr<const vlk::UniqueFd> pipe;

    // Frame blocks received for this client; carries its own lock.
    framequeue::CFrameQueue<framequeue::FrameBlock> inbound;
};

}  // namespace uartgate
