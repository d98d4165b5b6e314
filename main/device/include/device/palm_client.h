#pragma once
// The main program's side of the handheld: the one client object of the
// handheld library and the operations its workflows call. No Qt here;
// messages for the user go, with their text numbers, to a sink that the
// caller supplies.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/parameter_block.h"
#include "palmcallwire/dt_rpc_palm_zek.h"

namespace zek {

class CPalmClient {
public:
    using MessageSink = std::function<void(std::uint32_t id, const std::string& text)>;

    // Creates the client with ("Palm", "PALM", 102, 103).
    explicit CPalmClient(MessageSink show_message = {});
    ~CPalmClient();
    CPalmClient(const CPalmClient&) = delete;
    CPalmClient& operator=(const CPalmClient&) = delete;

    // A client exists and the handheld answers.
    bool IsConnected();
    // As IsConnected; when not, message 57346.
    bool CheckConnected();
    std::optional<std::uint16_t> GetSetCount();
    // The index-th set's name (1..count).
    std::optional<std::string> GetSetName(std::uint16_t index);
    // Bytes 0..7 of the set into block; range type 7, hardware type 3.
    bool ReadSet(const std::string& name, vlk::dt_parameter& block);
    // A new set; false when the name is taken or cannot be stored.
    bool WriteSet(const std::string& name, const vlk::dt_parameter& block);
    // The set of that name gets the block, in one atomic replacement.
    bool SaveSet(const std::string& name, const vlk::dt_parameter& block);
    bool DeleteSet(const std::string& name);
    // The name as the handheld stores it (message 57348 when it changed);
    // nullopt without a handheld (message 57346).
    std::optional<std::string> AdaptName(const std::string& name);
    // Renames in one atomic replacement: the new name adapted; a taken name
    // gives message 57349.
    bool RenameSet(const std::string& old_name, const std::string& new_name);
    // Destroys the client object (the main window closes).
    void ReleaseClient();

private:
    void Show(std::uint32_t id) const;

    MessageSink show_message_;
    std::unique_ptr<dt_rpc_palm_zek> client_;
};

}  // namespace zek
