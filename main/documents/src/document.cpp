/*
 * Keeps a document's title and modified mark, and emits the matching signal only when a setter
 * brings a different value.
 */
#include "documents/document.h"

namespace zek {

CDocument::CDocument(int kind) : kind_(kind) {}

void CDocument::SetTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit TitleChanged(title_);
}

void CDocument::SetModified(bool modified)
{
    if (modified == modified_)
        return;
    modified_ = modified;
    emit ModifiedChanged(modified_);
}

}  // namespace zek
