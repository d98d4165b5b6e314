#pragma once
// The documents of the main program. Each holds one parameter block and
// differs in where the block comes from and where saving puts it: the
// relay's parameters and trip values, a PC parameter set, a handheld set.
// GUI thread only.

#include <QString>

#include "docs/document.h"
#include "docs/program_state.h"
#include "model/parameter_block.h"

namespace zek {

class CZEKDoc : public CDocument {
    Q_OBJECT
public:
    CZEKDoc(DocKind kind, CProgramState& state);

    const vlk::dt_parameter& parameters() const { return parameters_; }
    // The name under which the workspace lists the set; "" at first.
    const QString& set_name() const { return set_name_; }
    void MarkChanged(bool changed) { SetModified(changed); }
    bool IsChanged() const { return IsModified(); }
    // Rebuilds what its view shows (after the I>> permission changed).
    virtual void UpdateParameterView() {}

protected:
    void SetSetName(const QString& name) { set_name_ = name; }
    CProgramState& state_;
    vlk::dt_parameter parameters_;

private:
    QString set_name_;
};

// The relay's parameters.
class CZEKDocParameter : public CZEKDoc {
    Q_OBJECT
public:
    explicit CZEKDocParameter(CProgramState& state) : CZEKDoc(DocKind::RelayParameters, state) {}
    void OnNewDocument() override;
};

// The relay's trip values.
class CZEKDocAusloesewerte : public CZEKDoc {
    Q_OBJECT
public:
    explicit CZEKDocAusloesewerte(CProgramState& state) : CZEKDoc(DocKind::TripValues, state) {}
    void OnNewDocument() override;
};

// A PC parameter set: a file, or a new set without one.
class CZEKDocPCParameter : public CZEKDoc {
    Q_OBJECT
public:
    explicit CZEKDocPCParameter(CProgramState& state) : CZEKDoc(DocKind::PcSet, state) {}
    void OnNewDocument() override;
};

// A set stored on the handheld.
class CZEKDocPalmParameter : public CZEKDoc {
    Q_OBJECT
public:
    explicit CZEKDocPalmParameter(CProgramState& state) : CZEKDoc(DocKind::PalmSet, state) {}
    void OnNewDocument() override;
};

}  // namespace zek
