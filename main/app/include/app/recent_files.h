#pragma once
// The four PC parameter files opened or saved last, newest first, kept in
// the user registry under "Software\VLK\ZEK\Recent File List" ("File1" ..
// "File4"). GUI thread only.

#include <QStringList>

namespace zek {

class CRecentFiles {
public:
    static constexpr int kSize = 4;

    CRecentFiles();  // reads the stored list

    const QStringList& files() const { return files_; }
    // Puts path first (once) and stores the list.
    void Add(const QString& path);
    void Remove(const QString& path);

private:
    void Store() const;

    QStringList files_;
};

}  // namespace zek
