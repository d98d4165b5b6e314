#pragma once
// The base of the main program's documents. Each holds one parameter block
// and differs in where the block comes from and where saving puts it: the
// relay's parameters (zek_doc_parameter.h) and trip values
// (zek_doc_ausloesewerte.h), a PC parameter set (zek_doc_pc_parameter.h), a
// handheld set (zek_doc_palm_parameter.h). A document keeps its record in
// the open-sets list current (its changed mark) and removes it, with its
// kind's is-open mark, when it goes. GUI thread only.

#include <QString>

#include "documents/document.h"
#include "documents/program_state.h"
#include "model/parameter_block.h"

namespace zek {

class CDocumentHost;

// The title of a PC or handheld set that has no name yet ("Neue Parameter").
inline constexpr std::uint32_t kNewSetTitle = 1479;
// The titles of the relay's parameter and trip values documents, which the
// workspace's relay items and the printed trip values carry too
// ("Parameter", "Ausloesewerte").
inline constexpr std::uint32_t kParameterTitle = 1456;
inline constexpr std::uint32_t kTripValuesTitle = 1476;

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
    // Where the document asks the user.
    CDocumentHost& host() const { return *state_.host; }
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

}  // namespace zek
