#pragma once
// The common base of the three parameter documents (the relay's, a PC
// set, a handheld set): a change of the block asks the views to build
// their rows again. GUI thread only.

#include "documents/zek_doc.h"

namespace zek {

class CZEKDocBasisParameter : public CZEKDoc {
    Q_OBJECT
public:
    using CZEKDoc::CZEKDoc;
    void UpdateParameterView() override { emit ViewUpdateNeeded(); }
};

}  // namespace zek
