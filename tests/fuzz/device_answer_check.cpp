// A device client operation whose answer block the input makes, carried
// through the link's answer slot: the operation returns exactly the code
// that the client's rules give for that block, and a failed operation
// leaves the caller's destination as it was.
//
// Input: byte 0 picks the variant (bit 0) and the operation (the rest);
// byte 1 flags: bit 0 a wrong type word, bit 1 a block one byte short, bit 2
// another answer address, bit 3 the procedure and sequence number of the
// request written into the answer (its status nibble kept), bit 4 the
// length field from bytes 2 and 3 instead of the data's size. The rest is
// the answer frame.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "fuzz_checks.h"
#include "pending_answer.h"
#include "rpc_basis/rpc_frame.h"
#include "rpc_zek/zek_link_client.h"

namespace fuzzcheck {

namespace {

constexpr std::uint16_t kRequestAddress = 100;
constexpr std::uint16_t kAnswerAddress = 101;
constexpr std::uint8_t kUntouched = 0xA5;

using Bytes = std::vector<std::uint8_t>;

// The answer block that the relay's side will hand over, from the input.
struct AnswerPlan {
    std::uint16_t type_word = framequeue::kFrameTypeWord;
    bool short_image = false;
    std::int32_t address = kAnswerAddress;
    bool fix_header = false;
    std::uint32_t length = 0;
    Bytes frame;
};

// A link whose far end is the input: the identification is answered as a
// right server would; every other request gets the planned block, through
// the same answer slots as the real link. It notes the sequence number of
// the latest request.
class FuzzLink final : public CCommLinkWin {
public:
    explicit FuzzLink(std::uint16_t program) : program_(program) {}

    void set_plan(const AnswerPlan* plan) { plan_ = plan; }
    std::uint16_t last_call_count() const { return last_call_count_; }

    bool OpenLink(const char*, const char*, const char*, std::uint16_t, std::uint16_t) override { return true; }
    bool CloseLink() override { return true; }
    const std::uint8_t* FetchAnswer(std::uint16_t& length) override { return slot_.Fetch(length); }
    void DiscardAnswer() override { slot_.Discard(); }
    std::uint8_t* AllocateRequest(std::uint16_t byte_count) override
    {
        return byte_count <= request_.size() ? request_.data() : nullptr;
    }
    std::uint32_t Transmit() override
    {
        const rpc::RpcHeader request = rpc::ReadRpcHeader(request_.data());
        last_call_count_ = request.call_count;
        const bool identification = request.function_index == 0;
        const auto image = (identification ? Identification(request) : Planned(request)).ToBytes();
        const std::size_t size = !identification && plan_->short_image ? image.size() - 1 : image.size();
        const std::uint16_t type_word = identification ? framequeue::kFrameTypeWord : plan_->type_word;
        if (slot_.Offer(type_word, std::span(image.data(), size), kAnswerAddress))
            notification_target.load()->AnswerArrived();
        return 0;
    }

private:
    framequeue::FrameBlock Identification(const rpc::RpcHeader& request) const
    {
        framequeue::FrameBlock block;
        block.address = kAnswerAddress;
        block.length = rpc::kRpcHeaderSize + 10;
        rpc::WriteRpcHeader(block.data.data(), {0, 0, request.call_count});
        rpc::PutLe16(block.data.data() + 6, program_);
        rpc::PutLe16(block.data.data() + 10, 1);
        return block;
    }

    framequeue::FrameBlock Planned(const rpc::RpcHeader& request) const
    {
        framequeue::FrameBlock block;
        block.address = plan_->address;
        block.length = plan_->length;
        std::copy(plan_->frame.begin(), plan_->frame.end(), block.data.begin());
        if (plan_->fix_header) {
            const std::uint8_t status = block.data[1] >> 4;
            rpc::WriteRpcHeader(block.data.data(), {request.function_index, status, request.call_count});
        }
        return block;
    }

    const AnswerPlan* plan_ = nullptr;
    const std::uint16_t program_;
    std::uint16_t last_call_count_ = 0;
    std::array<std::uint8_t, framequeue::kFrameDataSize> request_{};
    linkcore::CPendingAnswer slot_;
};

struct Operation {
    const char* name;
    std::uint16_t procedure;
    std::uint16_t answer_length8;
    std::uint16_t answer_length32;
    std::function<std::uint32_t(dt_rpc_zek&, std::uint8_t*)> call;
};

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {"ReadParameter", 1, 11, 16, [](dt_rpc_zek& c, std::uint8_t* d) { return c.ReadParameter(d); }},
        {"WriteParameter", 2, 2, 2, [](dt_rpc_zek& c, std::uint8_t*) { return c.WriteParameter(1, 2, 3, 4); }},
        {"ReadTripValues", 3, 10, 10, [](dt_rpc_zek& c, std::uint8_t* d) { return c.ReadTripValues(d); }},
        {"Read04", 4, 5, 5, [](dt_rpc_zek& c, std::uint8_t* d) { return c.Read04(d); }},
        {"ReadDeviceInfo", 6, 66, 52,
         [](dt_rpc_zek& c, std::uint8_t* d) {
             return c.ReadDeviceInfo(reinterpret_cast<std::uint16_t*>(d), reinterpret_cast<char*>(d + 8), d + 4);
         }},
        {"Query08", 8, 1, 1, [](dt_rpc_zek& c, std::uint8_t* d) { return c.Query08(7, d); }},
        {"Read15", 15, 2, 2,
         [](dt_rpc_zek& c, std::uint8_t* d) { return c.Read15(reinterpret_cast<std::uint16_t*>(d)); }},
        {"Read21", 21, 6, 6, [](dt_rpc_zek& c, std::uint8_t* d) { return c.Read21(d); }},
        {"Command19", 19, 2, 2, [](dt_rpc_zek& c, std::uint8_t*) { return c.Command19(); }},
    };
    return operations;
}

AnswerPlan MakePlan(Input input)
{
    AnswerPlan plan;
    const std::uint8_t flags = input.size() > 1 ? input[1] : 0;
    const Input frame = input.size() > 4 ? input.subspan(4) : Input();
    plan.type_word = (flags & 0x01) ? 0x2011 : framequeue::kFrameTypeWord;
    plan.short_image = flags & 0x02;
    plan.address = (flags & 0x04) ? kAnswerAddress + 2 : kAnswerAddress;
    plan.fix_header = flags & 0x08;
    plan.frame.assign(frame.begin(), frame.begin() + std::min<std::size_t>(frame.size(), framequeue::kFrameDataSize));
    plan.length = (flags & 0x10) && input.size() > 3 ? std::uint32_t{input[2]} | std::uint32_t{input[3]} << 8
                                                     : static_cast<std::uint32_t>(plan.frame.size());
    return plan;
}

// The result the client's rules give for the planned answer to a call of
// the operation's procedure with that sequence number.
std::uint32_t ExpectedResult(const AnswerPlan& plan, const Operation& op, std::uint16_t answer_length,
                             std::uint16_t call_count)
{
    if (plan.type_word != framequeue::kFrameTypeWord || plan.short_image || plan.address != kAnswerAddress)
        return 1;  // never kept: every attempt times out
    framequeue::FrameBlock block;
    block.length = plan.length;
    std::copy(plan.frame.begin(), plan.frame.end(), block.data.begin());
    if (plan.fix_header)
        rpc::WriteRpcHeader(block.data.data(),
                            {op.procedure, static_cast<std::uint8_t>(block.data[1] >> 4), call_count});
    const std::uint32_t length = std::min<std::uint32_t>(plan.length, framequeue::kFrameDataSize);
    if (length < rpc::kRpcHeaderSize)
        return 3;
    const rpc::RpcHeader header = rpc::ReadRpcHeader(block.data.data());
    if (header.function_index != op.procedure || header.call_count != call_count)
        return 1;  // another request's answer: passed over, so every attempt times out
    if (header.function_error_code != 0)
        return header.function_error_code;
    return length - rpc::kRpcHeaderSize == answer_length ? 0 : 3;
}

// One client of a variant and its link, made once: a client is verified by
// its first operation and keeps counting sequence numbers, which the
// expected result takes from the link. Answers come within the call, so no
// time-out needs to pass.
struct Station {
    explicit Station(const zek::ZekVariant& variant)
        : client(variant, "fuzz", "ZEK", kRequestAddress, kAnswerAddress,
                 [&] { return link = new FuzzLink(variant.program_number); }, rpc::RpcTiming{0, 3})
    {
    }
    FuzzLink* link = nullptr;  // owned by the client
    zek::ZekLinkClient client;
};

Station& StationOf(bool callwire32)
{
    static Station callwire8(zek::kCallwire8);
    static Station callwire32_station(zek::kCallwire32);
    return callwire32 ? callwire32_station : callwire8;
}

}  // namespace

std::string CheckDeviceAnswer(Input input)
{
    if (input.empty())
        return {};
    const bool callwire32 = input[0] & 1;
    const auto& operations = Operations();
    const Operation& op = operations[(input[0] >> 1) % operations.size()];
    const AnswerPlan plan = MakePlan(input);
    Station& station = StationOf(callwire32);
    station.link->set_plan(&plan);

    alignas(8) std::array<std::uint8_t, 256> destination;
    destination.fill(kUntouched);
    const std::uint32_t result = op.call(station.client, destination.data());
    const std::uint32_t expected = ExpectedResult(plan, op, callwire32 ? op.answer_length32 : op.answer_length8,
                                                  station.link->last_call_count());
    if (result != expected)
        return std::string(op.name) + ": result " + std::to_string(result) + " where the rules give " +
               std::to_string(expected);
    if (result != 0 &&
        std::any_of(destination.begin(), destination.end(), [](std::uint8_t b) { return b != kUntouched; }))
        return std::string(op.name) + ": a failed operation wrote into the destination";
    return {};
}

}  // namespace fuzzcheck
