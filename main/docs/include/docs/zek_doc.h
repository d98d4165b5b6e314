#pragma once
// The documents of the main program. Each holds one parameter block and
// differs in where the block comes from and where saving puts it: the
// relay's parameters and trip values, a PC parameter set, a handheld set.
// A document keeps its record in the open-sets list current (its changed
// mark) and removes it, with its kind's is-open mark, when it goes.
// GUI thread only.

#include <QString>

#include <array>
#include <optional>
#include <span>

#include "docs/document.h"
#include "docs/program_state.h"
#include "model/parameter_block.h"

namespace zek {

struct ReadReport;
struct WriteReport;

// What the views copy from a document: where its set lives.
enum class SetPlace : int { None = 0, Relay = 1, Pc = 2, Palm = 3 };

class CZEKDoc : public CDocument {
    Q_OBJECT
public:
    CZEKDoc(DocKind kind, SetPlace place, CProgramState& state);
    ~CZEKDoc() override;

    DocKind template_kind() const { return static_cast<DocKind>(kind()); }
    SetPlace place() const { return place_; }
    CProgramState& state() const { return state_; }
    vlk::dt_parameter& parameters() { return parameters_; }
    const vlk::dt_parameter& parameters() const { return parameters_; }
    // The name under which the workspace lists the set; "" at first.
    const QString& set_name() const { return set_name_; }

    // Asks the views to build their rows again.
    virtual void UpdateParameterView() {}
    // The block, fetched from where the set lives; null when it cannot be had.
    virtual vlk::dt_parameter* GetParameters() { return &parameters_; }
    // The block has been fetched (GetParameters gave it, or it arrived).
    bool HasParameters() const { return has_parameters_; }
    // Puts the block where the set lives; true when it is there.
    virtual bool SaveParameters() { return true; }
    virtual void SetRangeType(std::int32_t) {}
    // The changed mark, here and in the open-sets record.
    void MarkChanged(bool changed);
    bool IsChanged() const { return IsModified(); }
    // Saves; on success the set is unchanged and, when its name changed
    // (a PC set saved under a new path), SetRenamed tells the workspace.
    bool Save();
    // Removes the set's open-sets record and clears its kind's is-open
    // mark; once, when its window closes (or when it goes without one).
    void ReleaseDocument();
    void OnCloseDocument() override { ReleaseDocument(); }

    // A view changed the block in place (a row's dialog).
    void NotifyEdited() { emit ParametersEdited(); }

signals:
    void ViewUpdateNeeded();
    void ParametersEdited();
    // The block came in later than GetParameters was asked (from the relay).
    void ParametersArrived();
    // The block could not be read from the relay: why, in words for the view.
    void ReadFailed(const QString& note);
    // The document wants its window closed (after a save that a close asked for).
    void CloseRequested();
    void SetRenamed(DocKind kind, const QString& old_name, const QString& new_name);
    void Saved();

protected:
    void SetSetName(const QString& name);
    // GetParameters of a document, the block and whether it is there.
    vlk::dt_parameter* Fetched(bool fetched)
    {
        has_parameters_ = has_parameters_ || fetched;
        return fetched ? &parameters_ : nullptr;
    }
    CProgramState& state_;
    vlk::dt_parameter parameters_;

private:
    bool has_parameters_ = false;
    SetPlace place_;
    QString set_name_;
    bool released_ = false;
};

// The common base of the three parameter documents.
class CZEKDocBasisParameter : public CZEKDoc {
    Q_OBJECT
public:
    using CZEKDoc::CZEKDoc;
    void UpdateParameterView() override { emit ViewUpdateNeeded(); }
};

// The relay's parameters. The block is read from the relay when the view
// first asks for it and arrives later; a read that fails says why and offers
// to read again, as does the refresh command. Writing asks for the write
// password, sends the block and reads it back, also after a write that
// failed, and tells what the relay holds; the set can be stored as a PC file
// and a PC file fetched into it (the I>> rows only under the I>> password).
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

    bool RunCommand(CommandId id) override;
    std::optional<CCommandState> CommandState(CommandId id) const override;

signals:
    // A write and its read-back ended; holds_set: the relay holds the set shown.
    void WriteEnded(bool holds_set);

private:
    static std::span<const CCommandRow<CZEKDocParameter>> Rows();
    void StartRead();
    void OnParametersRead(const ReadReport& report);
    void OnParametersWritten(const WriteReport& report);
    // The message after a write that did not end with the relay holding the set.
    void ReportWrite(const WriteReport& report) const;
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

// The relay's trip values; the program knows it while it is open. Every
// refresh reads the record from the relay anew.
class CZEKDocAusloesewerte : public CZEKDoc {
    Q_OBJECT
public:
    explicit CZEKDocAusloesewerte(CProgramState& state);
    ~CZEKDocAusloesewerte() override;
    void OnNewDocument() override;

    // Reads the record anew (the refresh command, and a new range type).
    void Refresh();
    bool has_values() const { return has_values_; }
    const std::array<std::uint8_t, 10>& record() const { return record_; }
    std::int32_t hardware_type() const { return hardware_type_; }
    // The range type the shown currents are scaled with.
    std::int32_t range_type() const { return range_type_; }
    // The values went because a new range type could not read them anew.
    bool values_dropped() const { return values_dropped_; }

    bool RunCommand(CommandId id) override;
    std::optional<CCommandState> CommandState(CommandId id) const override;

private:
    static std::span<const CCommandRow<CZEKDocAusloesewerte>> Rows();
    bool CanRead() const;
    void OnTripValuesRead(bool read, const std::array<std::uint8_t, 10>& record, std::int32_t hardware_type);

    bool has_values_ = false;
    bool values_dropped_ = false;
    std::array<std::uint8_t, 10> record_{};
    std::int32_t hardware_type_ = 0;
    std::int32_t range_type_ = 7;
};

// A PC parameter set: a file, or a new set that has none yet.
class CZEKDocPCParameter : public CZEKDocBasisParameter {
    Q_OBJECT
public:
    explicit CZEKDocPCParameter(CProgramState& state)
        : CZEKDocBasisParameter(DocKind::PcSet, SetPlace::Pc, state)
    {
    }
    void OnNewDocument() override;
    vlk::dt_parameter* GetParameters() override;
    bool SaveParameters() override;

    // A set without a file: no name yet, or one made by "Neue Parameter".
    static bool IsNewSetName(const QString& name);

    bool RunCommand(CommandId id) override;
    std::optional<CCommandState> CommandState(CommandId id) const override;

private:
    static std::span<const CCommandRow<CZEKDocPCParameter>> Rows();
    void OnSave() { Save(); }
};

// A set stored on the handheld: read when first shown, saved in its place.
class CZEKDocPalmParameter : public CZEKDocBasisParameter {
    Q_OBJECT
public:
    explicit CZEKDocPalmParameter(CProgramState& state)
        : CZEKDocBasisParameter(DocKind::PalmSet, SetPlace::Palm, state)
    {
    }
    void OnNewDocument() override;
    vlk::dt_parameter* GetParameters() override;
    bool SaveParameters() override;
    void SetRangeType(std::int32_t range_type) override { state_.range_type = range_type; }

    bool RunCommand(CommandId id) override;
    std::optional<CCommandState> CommandState(CommandId id) const override;

private:
    static std::span<const CCommandRow<CZEKDocPalmParameter>> Rows();
    void OnSave() { Save(); }
};

}  // namespace zek
