/*
 * Each operation passes through the one client object, and a missing client, a nonzero call result
 * and a name that does not fit all come back as the same plain failure. Only the connection check,
 * name adaptation and renaming show messages. Renaming is built from the others: it adapts the new
 * name, probes whether it is taken, reads the old set and replaces it. Once the client is
 * released, every operation fails.
 */
#include "device/palm_client.h"

#include <cstring>

#include "lang/zek_texts.h"
#include "palmcallwire/set_block.h"
#include "palmcallwire/set_names.h"

namespace zek {

namespace {

constexpr std::uint32_t kNotConnected = 57346;
constexpr std::uint32_t kNameAdapted = 57348;
constexpr std::uint32_t kNameTaken = 57349;

// A name into a buffer of the interface: false when it does not fit.
template <std::size_t N>
bool CopyName(const std::string& name, char (&buffer)[N])
{
    // The strict bound keeps a terminating zero: with N = 8, seven characters fit and eight are
    // refused. An embedded zero would make the library see a shorter name.
    if (name.size() >= N || name.find('\0') != std::string::npos)
        return false;
    std::memset(buffer, 0, N);
    std::memcpy(buffer, name.data(), name.size());
    return true;
}

}  // namespace

CPalmClient::CPalmClient(MessageSink show_message)
    : show_message_(std::move(show_message)), client_(CreateRpcPalmZekClient("Palm", "PALM", 102, 103))
{
}

CPalmClient::~CPalmClient() = default;

void CPalmClient::Show(std::uint32_t id) const
{
    if (show_message_)
        show_message_(id, vlk::ZekResources().String(id));
}

bool CPalmClient::IsConnected()
{
    return GetSetCount().has_value();
}

bool CPalmClient::CheckConnected()
{
    if (IsConnected())
        return true;
    Show(kNotConnected);
    return false;
}

std::optional<std::uint16_t> CPalmClient::GetSetCount()
{
    std::uint16_t count = 0;
    if (!client_ || client_->GetSetCount(&count) != 0)
        return std::nullopt;
    return count;
}

std::optional<std::string> CPalmClient::GetSetName(std::uint16_t index)
{
    char name[kPalmReadNameSize] = {};
    dt_palm_set set{};
    // Index 0 is refused here because it makes the call look up by the name in the buffer, as
    // CPalmClient::ReadSet uses it.
    if (!client_ || index == 0 || client_->ReadSet(index, name, &set) != 0)
        return std::nullopt;
    return std::string(name, strnlen(name, sizeof name));
}

bool CPalmClient::ReadSet(const std::string& name, vlk::dt_parameter& block)
{
    char buffer[kPalmReadNameSize];
    dt_palm_set set{};
    if (!client_ || !CopyName(name, buffer) || client_->ReadSet(0, buffer, &set) != 0)
        return false;
    palm::CopySetInto(set, block);
    return true;
}

bool CPalmClient::WriteSet(const std::string& name, const vlk::dt_parameter& block)
{
    dt_palm_set set{};
    return client_ && palm::MakeSet(name, block, set) && client_->WriteSet(set) == 0;
}

bool CPalmClient::SaveSet(const std::string& name, const vlk::dt_parameter& block)
{
    dt_palm_set set{};
    return client_ && palm::MakeSet(name, block, set) && client_->ReplaceSet(name.c_str(), set) == 0;
}

bool CPalmClient::DeleteSet(const std::string& name)
{
    return client_ && client_->DeleteSet(0, name.c_str()) == 0;
}

std::optional<std::string> CPalmClient::AdaptName(const std::string& name)
{
    // A name too long for the interface's buffer is cut as the handheld
    // would cut it, and then adapted like any other.
    const std::string given = name.size() < kPalmAdaptNameSize ? name : palm::AdaptName(name);
    char buffer[kPalmAdaptNameSize];
    // The connection check comes first, so a missing handheld gives its message; a failure after
    // it returns nullopt silently.
    if (!CheckConnected() || !CopyName(given, buffer) || client_->AdaptName(buffer) != 0)
        return std::nullopt;
    std::string adapted(buffer, strnlen(buffer, sizeof buffer));
    // Compared with the caller's name, not the cut one, so cutting alone also brings the message.
    if (adapted != name)
        Show(kNameAdapted);
    return adapted;
}

bool CPalmClient::RenameSet(const std::string& old_name, const std::string& new_name)
{
    const std::optional<std::string> name = AdaptName(new_name);
    if (!name)
        return false;
    vlk::dt_parameter scratch;
    // A successful read means the name exists. This includes the set's own present name, so a
    // rename that adapts back to old_name ends here.
    if (ReadSet(*name, scratch)) {
        Show(kNameTaken);
        return false;
    }
    // The block just probed is now filled with the old set's values, which go unchanged into the
    // renamed set.
    if (!ReadSet(old_name, scratch))
        return false;
    dt_palm_set set{};
    return palm::MakeSet(*name, scratch, set) && client_->ReplaceSet(old_name.c_str(), set) == 0;
}

void CPalmClient::ReleaseClient()
{
    client_.reset();
}

}  // namespace zek
