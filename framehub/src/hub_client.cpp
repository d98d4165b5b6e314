#include "framehub/hub_client.h"

#include <algorithm>

#include "framehub/server_worker.h"

namespace framehub {

int CHubClient::server_index() const
{
    std::lock_guard lock(lock_);
    return server_index_;
}

std::vector<CMappingEntry> CHubClient::Entries() const
{
    std::lock_guard lock(lock_);
    return entries_;
}

void CHubClient::AttachTo(CServerWorker* proxy)
{
    std::lock_guard lock(lock_);
    if (proxy_) {
        proxy_->ForgetClient(id());
        for (const auto& entry : entries_)
            proxy_->RemMapping(entry.request, entry.answer);
    }
    proxy_ = proxy;
    server_index_ = proxy ? proxy->index() : -1;
    if (proxy_) {
        for (const auto& entry : entries_)
            proxy_->AddMapping(entry);
    }
}

void CHubClient::AddEntry(CMappingEntry entry)
{
    std::lock_guard lock(lock_);
    entries_.push_back(std::move(entry));
    // Passes the stored copy, as entry has been moved from. Without a worker the entry just waits
    // for AttachTo.
    if (proxy_)
        proxy_->AddMapping(entries_.back());
}

void CHubClient::RemoveEntry(std::int32_t request, std::int32_t answer)
{
    std::lock_guard lock(lock_);
    // Takes the first match only: of two equal pairs, one remains after the call.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const CMappingEntry& e) {
        return e.request == request && e.answer == answer;
    });
    if (it == entries_.end())
        return;
    if (proxy_)
        proxy_->RemMapping(request, answer);
    entries_.erase(it);
}

bool CHubClient::Route(const framequeue::FrameBlock& block)
{
    std::lock_guard lock(lock_);
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const CMappingEntry& e) { return e.request == block.address; });
    return entry != entries_.end() && proxy_ && block.length <= MaxPayload(proxy_->kind()) &&
           proxy_->QueueOutbound(id(), entry->answer, block);
}

bool CHubClient::WantsAnswer(std::int32_t address) const
{
    std::lock_guard lock(lock_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const CMappingEntry& e) { return e.answer == address; });
}

}  // namespace framehub
