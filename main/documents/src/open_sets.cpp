/*
 * Keeps the open sets in one vector, in the order of opening, with kind and name together as the
 * key. Lookups and changes by key mostly go through the private Record, and where it finds nothing
 * they return null or false, or do nothing. OtherNamed is the exception to exact keys: it ignores
 * the kind and also compares PC sets by the file behind their names.
 */
#include "documents/open_sets.h"

#include <algorithm>

#include "documents/parameter_files.h"

namespace zek {

COpenSet* COpenSets::Record(DocKind kind, const QString& name)
{
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [&](const COpenSet& r) { return r.kind == kind && r.name == name; });
    // The pointer leads into the vector, so a later Add or Remove can leave it dangling; use it at
    // once and do not keep it.
    return it == records_.end() ? nullptr : &*it;
}

const COpenSet* COpenSets::Record(DocKind kind, const QString& name) const
{
    return const_cast<COpenSets*>(this)->Record(kind, name);
}

void COpenSets::Add(const QString& name, DocKind kind, CZEKDoc* document)
{
    // A second Add with the same kind and name leaves the first record's document and changed mark
    // as they are.
    if (!Record(kind, name))
        records_.push_back({name, kind, false, document});
}

bool COpenSets::IsOpen(DocKind kind, const QString& name) const
{
    return Record(kind, name) != nullptr;
}

CZEKDoc* COpenSets::Find(DocKind kind, const QString& name) const
{
    const COpenSet* record = Record(kind, name);
    return record ? record->document : nullptr;
}

bool COpenSets::AnyOfKind(DocKind kind) const
{
    return std::any_of(records_.begin(), records_.end(), [kind](const COpenSet& r) { return r.kind == kind; });
}

std::vector<CZEKDoc*> COpenSets::OfKind(DocKind kind) const
{
    std::vector<CZEKDoc*> documents;
    for (const COpenSet& r : records_)
        if (r.kind == kind)
            documents.push_back(r.document);
    return documents;
}

void COpenSets::SetChanged(DocKind kind, const QString& name, bool changed)
{
    if (COpenSet* record = Record(kind, name))
        record->changed = changed;
}

bool COpenSets::IsChanged(DocKind kind, const QString& name) const
{
    const COpenSet* record = Record(kind, name);
    return record && record->changed;
}

void COpenSets::Rename(DocKind kind, const QString& old_name, const QString& new_name)
{
    if (COpenSet* record = Record(kind, old_name))
        record->name = new_name;
}

void COpenSets::Remove(DocKind kind, const QString& name)
{
    std::erase_if(records_, [&](const COpenSet& r) { return r.kind == kind && r.name == name; });
}

const COpenSet* COpenSets::OtherNamed(const QString& name, const CZEKDoc* document) const
{
    // Resolved once, before the search. If /sets/a.zek exists, /sets/../sets/a.zek finds the PC
    // set open under the shorter spelling.
    const QString file = CanonicalOrSelf(name);
    const auto same = [&](const COpenSet& r) {
        return r.name == name || (r.kind == DocKind::PcSet && CanonicalOrSelf(r.name) == file);
    };
    // The document itself is passed over, so a set does not clash with its own name.
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [&](const COpenSet& r) { return r.document != document && same(r); });
    return it == records_.end() ? nullptr : &*it;
}

}  // namespace zek
