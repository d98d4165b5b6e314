#include "uartgate/frame_pipes.h"

#include <memory>

#include "framequeue/frame_pipe.h"

namespace uartgate {

CFramePipes::CFramePipes(CSerialCore& core)
    : core_(core),
      reader_([this](std::int32_t id, pid_t owner, const framequeue::FrameBlock& block) -> std::optional<std::uint8_t> {
          // Written here when the line is idle; the hub takes no verdict from the line.
          core_.SendFrame(id, block, owner, CSerialCore::Carrier::CallerWhenIdle);
          return std::nullopt;
      })
{
}

vlk::UniqueFd CFramePipes::Open(std::int32_t id, ClientOwner caller)
{
    const auto [near_end, far_end] = framepipe::MakePair();
    if (near_end < 0)
        return vlk::UniqueFd();
    auto end = std::make_shared<const vlk::UniqueFd>(near_end);
    vlk::UniqueFd far(far_end);
    // The owner first: only then may the new pipe replace the client's old one.
    if (!core_.AttachPipe(id, end, caller))
        return vlk::UniqueFd();
    if (!reader_.Add(id, caller, end)) {
        framepipe::Shut(end->get());
        return vlk::UniqueFd();
    }
    return far;
}

}  // namespace uartgate
