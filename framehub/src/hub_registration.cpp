#include "framehub/hub_registration.h"

#include <new>

#include "framequeue/frame_pipe.h"
#include "platform/events.h"

namespace framehub {

CHubRegistration::CHubRegistration(std::string name, std::int32_t id, Caller owner)
    : name_(std::move(name)), id_(id), owner_(std::move(owner))
{
}

namespace {

void ShutPipe(const std::shared_ptr<const vlk::UniqueFd>& end)
{
    if (end)
        framepipe::Shut(end->get());
}

}  // namespace

CHubRegistration::~CHubRegistration()
{
    ShutPipe(pipe_);
    ShutPipe(request_pipe_);
}

void CHubRegistration::SetPipes(std::shared_ptr<const vlk::UniqueFd> answers,
                                std::shared_ptr<const vlk::UniqueFd> requests)
{
    ShutPipe(pipe_);
    ShutPipe(request_pipe_);
    pipe_ = std::move(answers);
    request_pipe_ = std::move(requests);
}

bool CHubRegistration::SetEventName(const std::string& event_name)
{
    // The same name again keeps the event: closing one that the hub created
    // would remove the name that the client may have opened meanwhile.
    if (event_ && event_->name() == event_name)
        return true;
    event_.reset();
    event_ = vlk::NamedEvent::CreateOrOpen(event_name);
    return event_ != nullptr;
}

bool CHubRegistration::Deliver(const framequeue::FrameBlock& block)
{
    if (pipe_) {
        switch (framepipe::Send(pipe_->get(), block)) {
        case framepipe::SendResult::Sent:
            return true;
        case framepipe::SendResult::Full:
            return false;
        case framepipe::SendResult::Broken:
            pipe_.reset();  // the client is told by its event again
            break;
        }
    }
    if (!inbound_)
        inbound_.reset(new (std::nothrow) framequeue::CFrameQueue<framequeue::FrameBlock>());
    if (!inbound_ || !inbound_->Put(block))
        return false;
    if (event_)
        event_->Set();
    return true;
}

bool CHubRegistration::Take(framequeue::FrameBlock& out)
{
    return inbound_ && inbound_->Take(out);
}

}  // namespace framehub
