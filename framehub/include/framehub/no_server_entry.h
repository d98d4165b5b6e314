#pragma once
// Server index 0, "No server": clients attached here reach nobody. Nothing is ever
// called, and every frame for it is refused.

#include "framehub/server_worker.h"

namespace framehub {

class CNoServerEntry : public CServerWorker {
public:
    using CServerWorker::CServerWorker;

    bool ResolveClsid(CDispatchConnection&) override { return true; }
    void AddMapping(const CMappingEntry&) override {}
    void RemMapping(std::int32_t, std::int32_t) override {}

protected:
    void SendFrame(const framequeue::FrameBlock&) override {}
};

}  // namespace framehub
