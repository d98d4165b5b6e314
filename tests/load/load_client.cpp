// load-client: links of the frame hub that read the relay's trip values as
// fast as they are answered, for the load test.
//
//   load-client LINKS FIRST_ADDRESS SECONDS IN_FLIGHT ANSWER_WAIT_MS
//
// Link k registers request address FIRST_ADDRESS + 2k and answer address
// FIRST_ADDRESS + 2k + 1, so that each link gets its own answers only. Each
// link runs on a thread of its own with at most one exchange in flight; at
// most IN_FLIGHT exchanges of the process are in flight at once (0: no
// limit). After SECONDS every link stops, and one line per link (see
// load_report.h) goes to stdout.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "linkcore/comm_link.h"
#include "load_report.h"
#include "rpc_basis/rpc_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kReadTripValues = 3;
constexpr std::uint16_t kRequestLength = rpc::kRpcHeaderSize + 2;  // no data: two zero bytes
constexpr std::uint16_t kAnswerLength = rpc::kRpcHeaderSize + 10;

// Wakes the link's thread when the link says an answer is there.
class AnswerSignal final : public CRpcAnswerTarget {
public:
    void AnswerArrived() override
    {
        {
            std::lock_guard lock(mutex_);
            arrived_ = true;
        }
        changed_.notify_one();
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        arrived_ = false;
    }
    // True when an answer arrived before the deadline; takes the signal.
    bool WaitUntil(Clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, deadline, [this] { return arrived_; }))
            return false;
        arrived_ = false;
        return true;
    }

private:
    std::mutex mutex_;  // guards arrived_
    std::condition_variable changed_;
    bool arrived_ = false;
};

class Limit {
public:
    explicit Limit(int in_flight) : limited_(in_flight > 0), slots_(std::max(in_flight, 1)) {}
    void Acquire()
    {
        if (limited_)
            slots_.acquire();
    }
    void Release()
    {
        if (limited_)
            slots_.release();
    }

private:
    const bool limited_;
    std::counting_semaphore<> slots_;
};

struct Settings {
    int links = 0;
    int first_address = 0;
    std::chrono::seconds run{0};
    int in_flight = 0;
    std::chrono::milliseconds answer_wait{0};
};

class LoadLink {
public:
    LoadLink(int number, const Settings& settings) : settings_(settings)
    {
        report_.request_address = settings.first_address + 2 * number;
        link_.reset(NewCommLinkWin());
        if (!link_)
            return;
        link_->notification_target.store(&signal_);
        const std::string name = "load client " + std::to_string(report_.request_address);
        link_->OpenLink(name.c_str(), "RPC_DSP", "ZEK", static_cast<std::uint16_t>(report_.request_address),
                        static_cast<std::uint16_t>(report_.request_address + 1));
    }
    ~LoadLink()
    {
        if (link_)
            link_->CloseLink();
    }
    bool ok() const { return link_ != nullptr; }
    const load::LinkReport& report() const { return report_; }

    void Run(Clock::time_point end, Limit& limit)
    {
        while (Clock::now() < end) {
            limit.Acquire();
            Exchange(++sequence_);
            limit.Release();
        }
    }

private:
    void Exchange(std::uint16_t sequence)
    {
        std::uint8_t* request = link_->AllocateRequest(kRequestLength);
        if (!request) {
            ++report_.other;
            return;
        }
        rpc::WriteRpcHeader(request, {kReadTripValues, 0, sequence});
        request[4] = request[5] = 0;
        signal_.Reset();
        link_->DiscardAnswer();
        const std::uint32_t result = link_->Transmit();
        if (result != 0) {
            ++(result == load::kFrameRefused ? report_.refused : report_.other);
            return;
        }
        ++report_.sent;
        const auto deadline = Clock::now() + settings_.answer_wait;
        while (signal_.WaitUntil(deadline)) {
            std::uint16_t length = 0;
            const std::uint8_t* answer = link_->FetchAnswer(length);
            if (!answer)
                continue;
            if (length < rpc::kRpcHeaderSize || rpc::ReadRpcHeader(answer).call_count != sequence) {
                ++report_.stale;
                continue;
            }
            const rpc::RpcHeader header = rpc::ReadRpcHeader(answer);
            const bool right = length == kAnswerLength && header.function_index == kReadTripValues &&
                               header.function_error_code == 0 &&
                               std::memcmp(answer + 4, load::kTripRecord, sizeof load::kTripRecord) == 0;
            ++(right ? report_.answered : report_.wrong);
            return;
        }
        ++report_.timed_out;
    }

    const Settings& settings_;
    load::LinkReport report_;
    AnswerSignal signal_;
    std::unique_ptr<CCommLinkWin> link_;
    std::uint16_t sequence_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: load-client LINKS FIRST_ADDRESS SECONDS IN_FLIGHT ANSWER_WAIT_MS\n");
        return 2;
    }
    Settings settings;
    settings.links = std::atoi(argv[1]);
    settings.first_address = std::atoi(argv[2]);
    settings.run = std::chrono::seconds(std::atoi(argv[3]));
    settings.in_flight = std::atoi(argv[4]);
    settings.answer_wait = std::chrono::milliseconds(std::atoi(argv[5]));

    std::vector<std::unique_ptr<LoadLink>> links;
    for (int k = 0; k < settings.links; ++k) {
        links.push_back(std::make_unique<LoadLink>(k, settings));
        if (!links.back()->ok()) {
            std::fprintf(stderr, "load-client: no link\n");
            return 1;
        }
    }
    Limit limit(settings.in_flight);
    const auto end = Clock::now() + settings.run;
    std::vector<std::thread> threads;
    for (auto& link : links)
        threads.emplace_back([&, l = link.get()] { l->Run(end, limit); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& link : links)
        std::printf("%s\n", load::FormatLinkReport(link->report()).c_str());
    links.clear();  // closes every link: the hub forgets them
    return 0;
}
