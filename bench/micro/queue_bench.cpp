// Cost of the bounded rings that carry blocks between threads: a Put and a
// Take on one thread (the guard without contention), and a hand-over from a
// putting thread to a taking thread that waits (TakeWaiting), as between the
// servers' threads. ns_per_op is the time of one Put or one Take on one
// thread, and of one element handed over between two threads.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "framequeue/frame_queue.h"

namespace {

// Time per operation, from the number of operations in the timed loop.
benchmark::Counter PerOperation(benchmark::State& state, std::int64_t per_iteration)
{
    return benchmark::Counter(static_cast<double>(state.iterations() * per_iteration),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Queue, typename Element>
void BM_PutTakeOneThread(benchmark::State& state)
{
    Queue queue;
    const Element in{};
    Element out{};
    for (auto _ : state) {
        queue.Put(in);
        queue.Take(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_op"] = PerOperation(state, 2);
}

// The putting thread retries a full ring after a yield (the servers would
// drop the element instead); "full" counts those retries per element.
template <typename Queue, typename Element>
void BM_HandOverTwoThreads(benchmark::State& state)
{
    Queue queue;
    std::thread taker([&queue] {
        Element out{};
        while (queue.TakeWaiting(out))
            benchmark::DoNotOptimize(out);
    });
    const Element in{};
    std::int64_t full = 0;
    for (auto _ : state) {
        while (!queue.Put(in)) {
            ++full;
            std::this_thread::yield();
        }
    }
    while (queue.Count() > 0)
        std::this_thread::yield();
    queue.Abort();
    taker.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_op"] = PerOperation(state, 1);
    state.counters["full"] = static_cast<double>(full) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PutTakeOneThread<framequeue::CFrameQueue<framequeue::FrameBlock>, framequeue::FrameBlock>)
    ->Name("FrameQueue/framequeue::FrameBlock/one_thread");
BENCHMARK(BM_PutTakeOneThread<framequeue::CFrameQueue<framequeue::TaggedAnswer>, framequeue::TaggedAnswer>)
    ->Name("FrameQueue/framequeue::TaggedAnswer/one_thread");
BENCHMARK(BM_PutTakeOneThread<framequeue::CByteQueue, std::uint8_t>)->Name("ByteQueue/one_thread");
BENCHMARK(BM_HandOverTwoThreads<framequeue::CFrameQueue<framequeue::FrameBlock>, framequeue::FrameBlock>)
    ->Name("FrameQueue/framequeue::FrameBlock/two_threads")
    ->UseRealTime();
BENCHMARK(BM_HandOverTwoThreads<framequeue::CFrameQueue<framequeue::TaggedAnswer>, framequeue::TaggedAnswer>)
    ->Name("FrameQueue/framequeue::TaggedAnswer/two_threads")
    ->UseRealTime();
BENCHMARK(BM_HandOverTwoThreads<framequeue::CByteQueue, std::uint8_t>)->Name("ByteQueue/two_threads")->UseRealTime();

}  // namespace
