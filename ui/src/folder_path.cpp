/*
 * Turns a typed path into the deepest folder that exists along it. ExpandFolderPath tidies the
 * text, then MatchFolderPath checks it and walks down from "/" one part at a time, tolerating a
 * difference in letter case where that leaves one candidate.
 */
#include "ui/folder_path.h"

#include <QDir>
#include <QFileInfo>

#include <climits>

namespace vlk {
namespace {

QStringList Parts(const QString& path)
{
    // "/a/b" splits into "", "a", "b" and gives a and b; "/" gives an empty list. An empty part in
    // the middle, as in "/a//b", stays for IsValidFolderPath to reject.
    QStringList parts = path.split('/');
    parts.removeFirst();  // before the leading "/"
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The entry of folder named part: that spelling, else the only one that
// differs from it in letter case alone.
QString FindPart(const QString& folder, const QString& part)
{
    if (QFileInfo(QDir(folder).filePath(part)).isDir())
        return part;
    const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QString found;
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) != 0)
            continue;
        // With "Docs" and "DOCS" both present, "docs" is ambiguous and counts as not found.
        if (!found.isEmpty())
            return {};
        found = entry;
    }
    return found;
}

}  // namespace

QString ExpandFolderPath(const QString& typed)
{
    QString path = typed.trimmed();
    if (path == "~" || path.startsWith("~/"))
        path = QDir::homePath() + path.mid(1);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool IsValidFolderPath(const QString& path)
{
    // Lengths are measured in UTF-8 bytes, since PATH_MAX and NAME_MAX count bytes; PATH_MAX
    // includes the closing null, hence >=.
    if (!path.startsWith('/') || path.contains(QChar(0)) || path.toUtf8().size() >= PATH_MAX)
        return false;
    for (const QString& part : Parts(path))
        if (part.isEmpty() || part == "." || part == ".." || part.toUtf8().size() > NAME_MAX)
            return false;
    return true;
}

CFolderMatch MatchFolderPath(const QString& path)
{
    CFolderMatch match{"/", false};
    if (!IsValidFolderPath(path))
        return match;
    for (const QString& part : Parts(path)) {
        const QString found = FindPart(match.existing, part);
        if (found.isEmpty())
            return match;
        match.existing = QDir(match.existing).filePath(found);
    }
    match.complete = true;
    return match;
}

}  // namespace vlk
