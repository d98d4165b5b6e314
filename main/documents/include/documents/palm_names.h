#pragma once
// The names of the handheld's sets as the program shows them and as the
// store keeps them. The store takes any bytes for a name; the program shows
// a name as UTF-8 where it is, else as Latin-1, and gives the store back the
// bytes it read, so that open, delete, copy and rename find a set whatever
// its name holds. GUI thread only.

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace zek {

// The name as shown: UTF-8 where the bytes are valid UTF-8, else Latin-1.
QString ShownPalmName(const std::string& stored);

class CPalmNames {
public:
    // The handheld's names as the store lists them; their shown forms.
    QStringList Reset(const std::vector<std::string>& stored);
    // The bytes of a shown name: those read from the store, else its UTF-8
    // (a name the user typed).
    std::string Stored(const QString& shown) const;
    // A set stored under new bytes; its shown name.
    QString Renamed(const QString& old_shown, const std::string& stored);

private:
    std::map<QString, std::string> stored_;
};

}  // namespace zek
