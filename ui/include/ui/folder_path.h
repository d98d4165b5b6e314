#pragma once
// Folder paths as a user types them into the folder dialogs: an absolute
// path, "~" for the home folder, a trailing "/" allowed. Each part is
// looked up as spelled first; where no entry has that spelling, an entry
// that differs only in letter case is taken when it is the only one.

#include <QString>

namespace vlk {

// "~" and "~/..." expanded, blanks around the path and a trailing "/"
// removed; otherwise the text as typed.
QString ExpandFolderPath(const QString& typed);

// Absolute, no empty, "." or ".." part, no NUL, each part within the
// system's name limit and the whole within its path limit.
bool IsValidFolderPath(const QString& path);

struct CFolderMatch {
    QString existing;       // the deepest folder found, as spelled on disk ("/" at least)
    bool complete = false;  // every part was found
};

// A path that is not valid matches nothing beyond "/".
CFolderMatch MatchFolderPath(const QString& path);

}  // namespace vlk
