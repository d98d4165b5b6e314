/*
 * Wraps the device client's reads and writes into reports that stay meaningful after later calls.
 * The client keeps only its last result code, so each code is copied out before the next call
 * replaces it. A write is followed by a read-back, and comparing the blocks decides what the relay
 * holds.
 */
#include "device/relay_operations.h"

#include "rpc_basis/rpc_result.h"

namespace zek {

namespace {

// The code of the client's failed call; one without a client has no link.
std::uint32_t FailureCode(const CDeviceClient& device)
{
    return device.HasClient() && device.last_result() != rpc::kRpcOk ? device.last_result()
                                                                     : std::uint32_t{rpc::kRpcLinkNotActive};
}

// Also called for successful reads: Ok and ChecksumWrong leave the code 0 and the fault None.
CReadReport Failed(const CDeviceClient& device, ReadBlockResult result)
{
    CReadReport report;
    report.result = result;
    // Without a client the library has no link to the relay at all.
    if (result == ReadBlockResult::ReadFailed || result == ReadBlockResult::NoClient) {
        report.code = FailureCode(device);
        report.fault = DiagnoseFault(report.code);
    }
    return report;
}

RelayHolds Holds(const CReadReport& read_back, const vlk::dt_parameter& sent,
                 const std::optional<vlk::dt_parameter>& previous)
{
    // The sent block carried a valid checksum, so a wrong one shows that the relay holds something
    // else; a failed read shows nothing.
    if (read_back.result != ReadBlockResult::Ok)
        return read_back.result == ReadBlockResult::ChecksumWrong ? RelayHolds::Other : RelayHolds::Unknown;
    // Tested before the previous block: when both are equal, the answer is Sent.
    if (read_back.block.block == sent.block)
        return RelayHolds::Sent;
    return previous && read_back.block.block == previous->block ? RelayHolds::Previous : RelayHolds::Other;
}

}  // namespace

CReadReport ReadParametersReport(CDeviceClient& device)
{
    vlk::dt_parameter block;
    const ReadBlockResult result = device.ReadParameters(block);
    CReadReport report = Failed(device, result);
    report.block = block;
    return report;
}

CWriteReport WriteAndReadBack(CDeviceClient* device, const vlk::dt_parameter& block,
                              const std::optional<vlk::dt_parameter>& previous)
{
    CWriteReport report;
    report.previous = previous;
    report.sent = block;
    // WriteParameters computes the same checksum on its own copy; without it here, the comparison
    // with the read-back could fail.
    report.sent.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(report.sent);
    if (!device) {
        report.code = rpc::kRpcLinkNotActive;
        report.fault = report.read_back.fault = DiagnoseFault(report.code);
        report.read_back.code = report.code;
        return report;
    }
    report.taken = device->WriteParameters(block);
    if (!report.taken) {
        report.code = FailureCode(*device);
        report.fault = DiagnoseFault(report.code);
    }
    vlk::dt_parameter back;
    // ReadBlock, unlike ReadParameters, shows no message and puts no defaults in place of a wrong
    // block.
    const ReadBlockResult result = device->ReadBlock(back);
    report.read_back = Failed(*device, result);
    report.read_back.block = back;
    report.holds = Holds(report.read_back, report.sent, previous);
    return report;
}

}  // namespace zek
