#pragma once
// What every server proxy of one hub shares: who the hub is at a server,
// the time-outs, where answers go and whom to tell about failures.

#include <cstdint>
#include <string>

#include "framehub/server_timing.h"
#include "framequeue/frame_block.h"

namespace framehub {

class CHubHost;

// Takes the answers that receive workers fetched. Called from their threads.
class CAnswerSink {
public:
    virtual bool PutAnswer(const framequeue::TaggedAnswer& answer) = 0;

protected:
    ~CAnswerSink() = default;
};

struct CServerContext {
    std::int32_t hub_id = 0;  // the hub's client id at every server: its process id
    std::string hub_name;     // its client name there
    CServerTiming timing;
    CAnswerSink* answers = nullptr;
    CHubHost* host = nullptr;
};

}  // namespace framehub
