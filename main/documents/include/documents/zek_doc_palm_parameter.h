#pragma once
// A set stored on the handheld: read when first shown, saved in its place.
// GUI thread only.

#include <span>

#include "documents/zek_doc_basis_parameter.h"

namespace zek {

class CZEKDocPalmParameter : public CZEKDocBasisParameter {
    Q_OBJECT
public:
    explicit CZEKDocPalmParameter(CProgramState& state)
        : CZEKDocBasisParameter(DocKind::PalmSet, SetPlace::Palm, state)
    {
        AnswerFrom(*this, Rows());
    }
    void OnNewDocument() override;
    vlk::dt_parameter* GetParameters() override;
    bool SaveParameters() override;
    void SetRangeType(std::int32_t range_type) override { state_.range_type = range_type; }

private:
    static std::span<const CCommandRow<CZEKDocPalmParameter>> Rows();
    void OnSave() { Save(); }
};

}  // namespace zek
