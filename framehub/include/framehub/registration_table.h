#pragma once
// The clients or the monitors of the hub in registration order, found by
// id without a search, with the number that each bus connection holds, so
// that a registration costs the same with ten thousand registered as with
// one. The table owns its records; a removed one is freed at once.
//
// Threads: guarded by the hub lock.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace framehub {

template <typename Record>
class CRegistrationTable {
public:
    using Records = std::vector<std::unique_ptr<Record>>;

    // The record of that id, whoever registered it; null when none.
    Record* Find(std::int32_t id) const
    {
        const auto found = by_id_.find(id);
        return found == by_id_.end() ? nullptr : found->second;
    }
    // How many records were registered through that bus connection.
    std::size_t CountOf(const std::string& bus_name) const
    {
        const auto found = per_connection_.find(bus_name);
        return found == per_connection_.end() ? 0 : found->second;
    }

    Record* Add(std::unique_ptr<Record> record)
    {
        Record* added = record.get();
        records_.push_back(std::move(record));
        by_id_.emplace(added->id(), added);
        ++per_connection_[added->owner().bus_name];
        return added;
    }
    // Frees the record; the others keep their order.
    void Erase(Record* record)
    {
        by_id_.erase(record->id());
        const auto count = per_connection_.find(record->owner().bus_name);
        if (count != per_connection_.end() && --count->second == 0)
            per_connection_.erase(count);
        std::erase_if(records_, [&](const auto& r) { return r.get() == record; });
    }
    void Clear()
    {
        by_id_.clear();
        per_connection_.clear();
        records_.clear();
    }
    // Gives back the room of records that went.
    void Compact()
    {
        records_.shrink_to_fit();
        by_id_.rehash(0);
        per_connection_.rehash(0);
    }

    typename Records::const_iterator begin() const { return records_.begin(); }
    typename Records::const_iterator end() const { return records_.end(); }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

private:
    Records records_;
    std::unordered_map<std::int32_t, Record*> by_id_;
    std::unordered_map<std::string, std::size_t> per_connection_;
};

}  // namespace framehub
