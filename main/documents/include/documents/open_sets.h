#pragma once
// The open parameter sets, in the order they were opened: one record per
// open document with the name its workspace item shows, its kind and
// whether it has unsaved changes. A record is keyed by kind and name, so a
// handheld set named "Parameter" and the relay's parameters are two sets.
// Names compare exactly. GUI thread only.

#include <QString>

#include <vector>

#include "documents/doc_kind.h"

namespace zek {

class CZEKDoc;

struct COpenSet {
    QString name;
    DocKind kind;
    bool changed = false;
    CZEKDoc* document;  // not owned
};

class COpenSets {
public:
    // Adds a record unless one of that kind and name exists.
    void Add(const QString& name, DocKind kind, CZEKDoc* document);
    bool IsOpen(DocKind kind, const QString& name) const;
    CZEKDoc* Find(DocKind kind, const QString& name) const;
    bool AnyOfKind(DocKind kind) const;
    // The documents of a kind, in list order.
    std::vector<CZEKDoc*> OfKind(DocKind kind) const;
    void SetChanged(DocKind kind, const QString& name, bool changed);
    // False when no such set is open.
    bool IsChanged(DocKind kind, const QString& name) const;
    void Rename(DocKind kind, const QString& old_name, const QString& new_name);
    void Remove(DocKind kind, const QString& name);
    // The open set whose name is name, of any kind, other than document; a
    // PC set also when its file is the one name spells otherwise.
    const COpenSet* OtherNamed(const QString& name, const CZEKDoc* document) const;

    const std::vector<COpenSet>& records() const { return records_; }

private:
    COpenSet* Record(DocKind kind, const QString& name);
    const COpenSet* Record(DocKind kind, const QString& name) const;

    std::vector<COpenSet> records_;
};

}  // namespace zek
