/*
 * Ties a document to its record in the shared open-sets list and passes its block changes on to
 * the program-wide events. Saving is a frame around the subclass's SaveParameters. The shared
 * state is used up to the destructor, so it must outlive every document.
 */
#include "documents/zek_doc.h"

namespace zek {

CZEKDoc::CZEKDoc(DocKind kind, SetPlace place, CProgramState& state)
    : CDocument(static_cast<int>(kind)), state_(state), place_(place)
{
    // Windows that show several sets (coordination) follow any of them.
    for (auto signal : {&CZEKDoc::ParametersEdited, &CZEKDoc::ParametersArrived, &CZEKDoc::ViewUpdateNeeded})
        connect(this, signal, &state_.events, &CProgramEvents::SetChanged);
}

CZEKDoc::~CZEKDoc()
{
    ReleaseDocument();
}

void CZEKDoc::ReleaseDocument()
{
    // Closing the window and the destructor both come here; a second pass could remove the record
    // of a set reopened under the same name.
    if (released_)
        return;
    released_ = true;
    if (!set_name_.isEmpty())
        state_.open_sets.Remove(template_kind(), set_name_);
    state_.SetOpen(template_kind(), false);
}

void CZEKDoc::SetSetName(const QString& name)
{
    set_name_ = name;
}

void CZEKDoc::MarkChanged(bool changed)
{
    SetModified(changed);
    state_.open_sets.SetChanged(template_kind(), set_name_, changed);
}

bool CZEKDoc::Save()
{
    // SaveParameters may change set_name_, so the old name is kept to find the record.
    const QString old_name = set_name_;
    if (!SaveParameters())
        return false;
    MarkChanged(false);
    if (set_name_ != old_name) {
        state_.open_sets.Rename(template_kind(), old_name, set_name_);
        emit SetRenamed(template_kind(), old_name, set_name_);
    }
    emit Saved();
    return true;
}

}  // namespace zek
