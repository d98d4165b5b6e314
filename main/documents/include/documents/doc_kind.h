#pragma once
// The kinds of the document templates: the relay's parameters, the relay's
// trip values, a PC parameter set, a handheld set.

#include <array>

namespace zek {

enum class DocKind : int { RelayParameters = 1, TripValues = 2, PcSet = 4, PalmSet = 6 };
inline constexpr std::array<DocKind, 4> kDocKinds{DocKind::RelayParameters, DocKind::TripValues, DocKind::PcSet,
                                                  DocKind::PalmSet};

}  // namespace zek
