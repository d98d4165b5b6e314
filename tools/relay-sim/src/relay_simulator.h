#pragma once
// The relay at the far end of the line: decodes line frames, hands each
// request to the relay's RPC server and sends its answer back at the
// request's frame address + 1, with the fault modes a test may ask for.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framequeue/frame_block.h"
#include "uartgate/line_codec.h"
#include "zek_rpc_server/zek_rpc_server.h"

namespace relaysim {

// What may go wrong on purpose; each can be changed while running.
struct FaultModes {
    bool silent = false;         // no answers at all
    bool bad_checksum = false;   // answers with a wrong line checksum
    bool wrong_program = false;  // procedure 0 reports kWrongProgram
    bool noise = false;          // junk bytes on the line before each answer
    std::chrono::milliseconds late{0};  // delay before each answer
    // Delay before the next answer only: an answer that comes after its
    // caller gave up, while what follows is answered at once.
    std::chrono::milliseconds late_once{0};
    std::uint8_t status = 0;     // status code in every answer but the identification (0: none)
    bool silent_after_write = false;  // silent from the answer of the first write taken on
    bool ignore_writes = false;  // acknowledges a parameter write but keeps its block
    bool silent_writes = false;  // no answer to a parameter write (the block stays)
};

// The program number reported with wrong_program; neither variant expects it.
inline constexpr std::uint16_t kWrongProgram = 99;

// Bytes sent before an answer in noise mode: a broken-off escape and bytes
// that mean nothing outside a frame. They never end in 0x6A, which would
// swallow the next start pair.
inline constexpr std::array<std::uint8_t, 7> kNoise{0x00, 0x55, 0x6A, 0x00, 0xFF, 0x4B, 0x13};

// Applies one control command ("silent on", "late 250", "status 0" ...) to
// the modes; false, modes unchanged, when the command is not understood.
bool ApplyControlCommand(const std::string& line, FaultModes& modes);

class CRelaySimulator final : private uartgate::CLineSink {
public:
    // Writes bytes to the line; false when they could not be written.
    using LineWriter = std::function<bool(std::span<const std::uint8_t>)>;
    // Called after a parameter write (procedure 2) was answered.
    using WriteObserver = std::function<void(const zek::CZekRpcServer::DeviceBlock&)>;
    // Called for each request frame that arrives, answered or not: the procedure it calls.
    using RequestObserver = std::function<void(std::uint16_t procedure)>;

    CRelaySimulator(const zek::ZekVariant& variant, LineWriter writer);

    zek::CZekRpcServer& server() { return server_; }
    void SetFaultModes(const FaultModes& modes);
    const FaultModes& fault_modes() const { return modes_; }
    void SetWriteObserver(WriteObserver observer) { on_write_ = std::move(observer); }
    void SetRequestObserver(RequestObserver observer) { on_request_ = std::move(observer); }

    // Bytes that arrived from the line.
    void Feed(std::span<const std::uint8_t> bytes);

    // Answers sent so far.
    std::size_t answers() const { return answers_; }

private:
    void DeliverReceived(const framequeue::FrameBlock& request) override;
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override;

    zek::CZekRpcServer server_;
    LineWriter writer_;
    WriteObserver on_write_;
    RequestObserver on_request_;
    FaultModes modes_;
    uartgate::CLineCodec codec_{this};
    std::size_t answers_ = 0;
};

}  // namespace relaysim
