#pragma once
// The values the main program shares between its documents, views and
// workflows, with their start values. One instance belongs to the
// application object. GUI thread only.

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

#include "documents/doc_kind.h"
#include "documents/open_sets.h"
#include "documents/palm_names.h"

namespace zek {

class CDocumentHost;
class CPalmClient;
class CRelayLink;
class CZEKDocAusloesewerte;

// What views of other documents follow: the trip record they mark.
class CProgramEvents : public QObject {
    Q_OBJECT
signals:
    // The open trip values came, changed or went.
    void TripValuesChanged();
    // The block of an open set changed: edited, read, fetched or replaced.
    void SetChanged();
};

struct CProgramState {
    // The range type that a block read from the relay or the handheld gets.
    std::int32_t range_type = 7;
    // The range type by which trip values are scaled.
    std::int32_t trip_range_type = 7;
    // The open trip-values document, if any.
    CZEKDocAusloesewerte* trip_document = nullptr;
    // The hardware type chosen for a new PC set.
    std::int32_t current_hardware_type = 0;
    // The PC set being opened, or the path last saved.
    QString current_pc_path;
    // The handheld set being opened.
    QString current_palm_set_name;
    // The handheld's set names, shown and stored.
    CPalmNames palm_names;
    // How many new PC sets were made; only grows.
    int new_set_counter = 0;
    // Whether the I>> stage may be changed; revoked whenever the main frame is made.
    bool igr_permission = false;
    // The relay connection (owned by the main frame); its client exists while connected.
    CRelayLink* relay = nullptr;
    // The handheld's client: made at the first handheld connect, kept to the end.
    CPalmClient* palm = nullptr;
    // What the documents ask the user through: the application, for its whole life.
    CDocumentHost* host = nullptr;
    COpenSets open_sets;
    CProgramEvents events;

    bool IsOpen(DocKind kind) const { return is_open_[Index(kind)]; }
    void SetOpen(DocKind kind, bool open) { is_open_[Index(kind)] = open; }

private:
    static std::size_t Index(DocKind kind)
    {
        for (std::size_t i = 0; i < kDocKinds.size(); ++i)
            if (kDocKinds[i] == kind)
                return i;
        return 0;
    }
    std::array<bool, kDocKinds.size()> is_open_{};
};

}  // namespace zek
