#pragma once
// A PC parameter set: a file, or a new set that has none yet.
// GUI thread only.

#include <span>

#include "documents/zek_doc_basis_parameter.h"

namespace zek {

class CZEKDocPCParameter : public CZEKDocBasisParameter {
    Q_OBJECT
public:
    explicit CZEKDocPCParameter(CProgramState& state)
        : CZEKDocBasisParameter(DocKind::PcSet, SetPlace::Pc, state)
    {
        AnswerFrom(*this, Rows());
    }
    void OnNewDocument() override;
    vlk::dt_parameter* GetParameters() override;
    bool SaveParameters() override;

    // A set without a file: no name yet, or one made by "Neue Parameter".
    static bool IsNewSetName(const QString& name);

private:
    static std::span<const CCommandRow<CZEKDocPCParameter>> Rows();
    void OnSave() { Save(); }
};

}  // namespace zek
