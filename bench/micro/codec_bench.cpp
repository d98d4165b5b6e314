// Throughput of the line codec: a frame block encoded into its stuffed wire
// image and written to a sink (SendBlock, as the sender thread does), and a
// wire image fed back byte by byte (FeedByte, as the decoder thread does).
// Bytes counted are payload bytes, so MB/s is the rate of the data carried;
// the wire image is longer by 11 bytes plus one per stuffed 0x6A.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "uartgate/line_codec.h"

namespace {

// The payload sizes that matter: a request without data (RPC header and two
// bytes), the trip-value answer, a mid-size frame and the largest frame.
constexpr std::int64_t kPayloadSizes[] = {6, 14, 64, 1014};

// How the payload is filled: a repeating 0..255 pattern (one byte in 256 is
// 0x6A and gets stuffed), or every byte 0x6A (the wire image nearly doubles).
enum Fill : std::int64_t { kPattern = 0, kAllStartBytes = 1 };

framequeue::FrameBlock MakeBlock(std::int64_t length, std::int64_t fill)
{
    framequeue::FrameBlock block;
    block.address = 100;
    block.length = static_cast<std::uint32_t>(length);
    for (std::int64_t i = 0; i < length; ++i)
        block.data[static_cast<std::size_t>(i)] =
            fill == kAllStartBytes ? uartgate::kStartByte : static_cast<std::uint8_t>(i);
    return block;
}

// Takes what the codec hands over and counts it.
class CountingSink final : public uartgate::CLineSink {
public:
    void DeliverReceived(const framequeue::FrameBlock& block) override
    {
        ++delivered;
        benchmark::DoNotOptimize(block.data[0]);
    }
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override
    {
        written += bytes.size();
        benchmark::DoNotOptimize(bytes.data());
        return true;
    }

    std::int64_t delivered = 0;
    std::int64_t written = 0;
};

void CountFrames(benchmark::State& state, std::int64_t payload, std::size_t wire_size)
{
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * payload);
    state.counters["wire_bytes"] = static_cast<double>(wire_size);
}

void BM_Encode(benchmark::State& state)
{
    const framequeue::FrameBlock block = MakeBlock(state.range(0), state.range(1));
    CountingSink sink;
    uartgate::CLineCodec codec(&sink);
    for (auto _ : state) {
        if (!codec.SendBlock(block)) {
            state.SkipWithError("SendBlock refused the frame");
            return;
        }
    }
    CountFrames(state, state.range(0), static_cast<std::size_t>(sink.written / state.iterations()));
}

void BM_Decode(benchmark::State& state)
{
    std::array<std::uint8_t, uartgate::kWireBufferSize> image{};
    const std::size_t size = uartgate::CLineCodec::Encode(MakeBlock(state.range(0), state.range(1)), image);
    const std::span<const std::uint8_t> wire(image.data(), size);
    CountingSink sink;
    uartgate::CLineCodec codec(&sink);
    for (auto _ : state) {
        for (const std::uint8_t byte : wire)
            codec.FeedByte(byte);
    }
    if (sink.delivered != state.iterations()) {
        state.SkipWithError("the decoder lost frames");
        return;
    }
    CountFrames(state, state.range(0), size);
}

void FrameSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"payload", "all6A"});
    for (const std::int64_t fill : {kPattern, kAllStartBytes}) {
        for (const std::int64_t size : kPayloadSizes)
            b->Args({size, fill});
    }
}

BENCHMARK(BM_Encode)->Apply(FrameSizes);
BENCHMARK(BM_Decode)->Apply(FrameSizes);

}  // namespace
