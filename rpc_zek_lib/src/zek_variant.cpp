/*
 * Holds what differs between the variants on the wire: payload lengths, the parameter image and
 * the hardware type. A variant carries either the whole 16-byte parameter block or a short image,
 * and the conversions in both directions must agree on that choice. The functions keep no state
 * and work on buffers whose sizes the caller guarantees.
 */
#include "rpc_zek/zek_variant.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zek {

namespace {

constexpr std::size_t kImageCarriedBytes = 10;  // Callwire8 image: block bytes 0..9, then the checksum

struct LabelType {
    std::string_view label;
    std::uint8_t hardware_type;
};

constexpr std::array kLabelTypes{
    LabelType{"ZEK1-1 Version:", 1},     LabelType{"ZEK1-1*E Version:", 3},
    LabelType{"ZEK1-1*X Version:", 3},   LabelType{"ZEK1-2/3 Version:", 2},
    LabelType{"ZEK1-2/3*E Version:", 4}, LabelType{"ZEK1-2/3*X Version:", 4},
};

// Lengths of procedures 0..24; 0 marks the variant-dependent ones.
constexpr std::array<PayloadSizes, 25> kPayloadSizes{{
    {1, 10},  // 0 identification
    {2, 0},   // 1 read parameters: the image
    {0, 2},   // 2 write parameters: the image
    {2, 10},  // 3 trip values
    {2, 5},   {5, 2},  {2, 0},  // 4, 5, 6 device information
    {4, 2},   {1, 1},  {2, 2},  {2, 16}, {2, 8},  {2, 2},  {4, 2},  // 7 .. 13
    {4, 2},   {2, 2},  {2, 11}, {4, 2},  {2, 16}, {2, 2},  {4, 2},  // 14 .. 20
    {2, 6},   {4, 2},  {2, 2},  {2, 4},                            // 21 .. 24
}};

bool CarriesWholeBlock(const ZekVariant& variant)
{
    return variant.parameter_image_size == kDeviceBlockSize;
}

}  // namespace

PayloadSizes ProcedurePayloadSizes(const ZekVariant& variant, std::uint16_t procedure)
{
    // A copy, so the variant's lengths never alter the table; at() throws for a procedure above
    // 24.
    PayloadSizes sizes = kPayloadSizes.at(procedure);
    switch (procedure) {
    case kProcReadParameter:
        sizes.answer = variant.parameter_image_size;
        break;
    case kProcWriteParameter:
        sizes.request = variant.parameter_image_size;
        break;
    case kProcReadDeviceInfo:
        sizes.answer = variant.device_info_size;
        break;
    default:
        break;
    }
    return sizes;
}

void BlockToImage(const ZekVariant& variant, const std::uint8_t* block, std::uint8_t* image)
{
    if (CarriesWholeBlock(variant)) {
        std::memcpy(image, block, kDeviceBlockSize);
        return;
    }
    std::memcpy(image, block, kImageCarriedBytes);
    // Block byte 15 moves to image byte 10; bytes 10 to 14 are dropped, giving 11 bytes.
    image[kImageCarriedBytes] = block[kChecksumByte];
}

// Clears the block first because the short image has nothing for bytes 10 to 14, which would
// otherwise stay unset.
void ImageToBlock(const ZekVariant& variant, const std::uint8_t* image, std::uint8_t* block)
{
    std::fill(block, block + kDeviceBlockSize, std::uint8_t{0});
    StoreImage(variant, image, block);
}

// Unlike ImageToBlock, leaves block bytes the image does not carry as they were.
void StoreImage(const ZekVariant& variant, const std::uint8_t* image, std::uint8_t* block)
{
    if (CarriesWholeBlock(variant)) {
        std::memcpy(block, image, kDeviceBlockSize);
        return;
    }
    std::memcpy(block, image, kImageCarriedBytes);
    block[kChecksumByte] = image[kImageCarriedBytes];
}

std::uint8_t HardwareTypeFromLabel(std::span<const char> label)
{
    // Without a NUL, the whole field is the text. The match is exact, so a trailing blank or other
    // case gives 0.
    const auto end = std::find(label.begin(), label.end(), '\0');
    const std::string_view text(label.data(), static_cast<std::size_t>(end - label.begin()));
    for (const LabelType& entry : kLabelTypes) {
        if (entry.label == text)
            return entry.hardware_type;
    }
    return 0;
}

}  // namespace zek
