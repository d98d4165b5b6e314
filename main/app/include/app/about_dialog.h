#pragma once
// The About box of the main program (dialog 100, "Über ZEK"): the release
// and build, and every module loaded into the process with its version
// record. GUI thread only.

class QWidget;

namespace zek {

inline constexpr const char* kRelease = "1.5";
inline constexpr const char* kBuild = "29106";

void ShowAbout(QWidget* parent);

}  // namespace zek
