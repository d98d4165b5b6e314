#pragma once
// Server index 7, the loop-back server: it is told about mapping entries and
// nothing else. The server worker makes these calls; no frame
// goes to it, so every frame for it is refused.

#include "framehub/server_worker.h"

namespace framehub {

class CLoopBackEntry : public CServerWorker {
public:
    CLoopBackEntry(int index, const CServerContext& context);
    // Stops the server worker while this object's calls are still its.
    ~CLoopBackEntry() override;

    void AddMapping(const CMappingEntry& entry) override;
    // The server is not told when an entry goes.
    void RemMapping(std::int32_t, std::int32_t) override {}

protected:
    void SendFrame(const framequeue::FrameBlock&) override {}

private:
    // Looks for the running server at every call; starts it only when the
    // connection holds none yet.
    bool Connect();
    void MapNow(const CMappingEntry& entry);

    CDispatchConnection mapping_;  // server worker
};

}  // namespace framehub
