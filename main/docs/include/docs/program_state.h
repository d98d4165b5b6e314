#pragma once
// The values the main program shares between its documents, views and
// workflows, with their start values. One instance belongs to the
// application object. GUI thread only.

#include <QString>

#include <array>
#include <cstdint>

namespace zek {

// Kinds of the document templates; each has an is-open mark.
enum class DocKind : int { RelayParameters = 1, TripValues = 2, PcSet = 4, PalmSet = 6 };
inline constexpr std::array<DocKind, 4> kDocKinds{DocKind::RelayParameters, DocKind::TripValues, DocKind::PcSet,
                                                  DocKind::PalmSet};

struct CProgramState {
    // The range type that a block read from the relay or the handheld gets.
    std::int32_t range_type = 7;
    // The range type by which trip values are scaled.
    std::int32_t trip_range_type = 7;
    // The hardware type chosen for a new PC set.
    std::int32_t current_hardware_type = 0;
    // The PC set being opened, or the path last saved.
    QString current_pc_path;
    // The handheld set being opened.
    QString current_palm_set_name;
    // Whether the I>> stage may be changed; revoked whenever the main frame is made.
    bool igr_permission = false;

    bool IsOpen(DocKind kind) const { return is_open_[Index(kind)]; }
    void SetOpen(DocKind kind, bool open) { is_open_[Index(kind)] = open; }

private:
    static std::size_t Index(DocKind kind)
    {
        switch (kind) {
        case DocKind::RelayParameters:
            return 0;
        case DocKind::TripValues:
            return 1;
        case DocKind::PcSet:
            return 2;
        case DocKind::PalmSet:
            return 3;
        }
        return 0;
    }
    std::array<bool, 4> is_open_{};
};

}  // namespace zek
