#pragma once
// The relay's parameters. The block is read from the relay when the view
// first asks for it and arrives later; a read that fails says why and offers
// to read again, as does the refresh command. Writing asks for the write
// password, sends the block and reads it back, also after a write that
// failed, and tells what the relay holds; the set can be stored as a PC file
// and a PC file fetched into it (the I>> rows only under the I>> password).
// GUI thread only.

#include <optional>
#include <span>

#include "documents/zek_doc_basis_parameter.h"

namespace zek {

struct CReadReport;
struct CWriteReport;

class CZEKDocParameter : public CZEKDocBasisParameter {
    Q_OBJECT
public:
    explicit CZEKDocParameter(CProgramState& state);
    void OnNewDocument() override;
    vlk::dt_parameter* GetParameters() override;
    // Starts the write; the close that asked for it follows a success.
    bool SaveParameters() override;
    void SetRangeType(std::int32_t range_type) override { state_.range_type = range_type; }

    // Asks for the password and starts the write; false when nothing was sent.
    bool StartWrite();
    // Reads the block from the relay again (after a question when the set is changed).
    void Refresh();

signals:
    // A write and its read-back ended; holds_set: the relay holds the set shown.
    void WriteEnded(bool holds_set);

private:
    static std::span<const CCommandRow<CZEKDocParameter>> Rows();
    void StartRead();
    void OnParametersRead(const CReadReport& report);
    void OnParametersWritten(const CWriteReport& report);
    // The block shown from now on, read from the relay or fetched from a file.
    void TakeBlock(const vlk::dt_parameter& block);
    // The message after a write that did not end with the relay holding the set.
    void ReportWrite(const CWriteReport& report) const;
    void OnWrite() { StartWrite(); }
    void OnStore();
    void OnFetch();
    // The I>> rows of a fetched file, when they differ and the permission
    // is off; false when nothing may be fetched.
    bool KeepIGrRowsUnlessGranted(vlk::dt_parameter& fetched);
    bool CanWrite() const;
    bool CanRead() const;
    bool IsConnected() const;

    bool has_block_ = false;
    bool read_pending_ = false;
    // The relay's set as last read or written, if it was: what a failed
    // write compares with.
    std::optional<vlk::dt_parameter> relay_block_;
    // The block on its way to the relay; empty while no write runs.
    std::optional<vlk::dt_parameter> sent_;
    bool close_after_write_ = false;
};

}  // namespace zek
