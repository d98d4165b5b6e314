/*
 * Keeps a list of recent file paths, newest first, in the user's registry hive. The constructor
 * loads it, and each change is written back at once.
 */
#include "app/recent_files.h"

#include <string>

#include "platform/registry.h"

namespace zek {
namespace {

constexpr const char* kKey = "Software\\VLK\\ZEK\\Recent File List";

std::string ValueName(int index)
{
    return "File" + std::to_string(index + 1);
}

}  // namespace

CRecentFiles::CRecentFiles()
{
    vlk::RegistryKey key;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kKey, false, key) != vlk::RegStatus::Ok)
        return;
    for (int i = 0; i < kSize; ++i) {
        std::string path;
        // Empty, unreadable and repeated values are skipped, so with File1 empty the path in File2
        // becomes the first entry.
        if (key.ReadString(ValueName(i), path) == vlk::RegStatus::Ok && !path.empty() &&
            !files_.contains(QString::fromStdString(path)))
            files_ << QString::fromStdString(path);
    }
}

void CRecentFiles::Add(const QString& path)
{
    // Removing the path first turns a repeated Add into a move to the front.
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > kSize)
        files_.removeLast();
    Store();
}

void CRecentFiles::Remove(const QString& path)
{
    files_.removeAll(path);
    Store();
}

void CRecentFiles::Store() const
{
    vlk::RegistryKey key;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kKey, true, key) != vlk::RegStatus::Ok)
        return;
    for (int i = 0; i < kSize; ++i) {
        if (i < files_.size())
            key.WriteString(ValueName(i), files_[i].toStdString());
        else
            key.DeleteValue(ValueName(i));
    }
}

}  // namespace zek
