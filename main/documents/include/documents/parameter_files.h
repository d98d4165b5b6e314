#pragma once
// PC parameter files as the main program's users meet them: the file
// choosers that start in the parameter directory, and reading and writing
// with the messages a user must see ("Falsche Datei", a failed save). GUI
// thread only.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "model/parameter_block.h"

class QWidget;

namespace zek {

class CDocumentHost;

// The file a path names, whatever its spelling (links, "..", "."); the path
// itself when no such file exists.
QString CanonicalOrSelf(const QString& path);

// The parameter directory; the home folder stands in for one that is not set.
// The first read stores an empty entry; a failure to store it shows 1452
// through host (documents and commands), or with parent as the message's
// window (a window's print and export).
QString ParameterDirectory(CDocumentHost& host);
QString ParameterDirectory(QWidget* parent);
// The parameter directory followed by "/" and name ("parameter" when name
// is empty).
QString InParameterDirectory(CDocumentHost& host, const QString& name = {});

// The file to open ("" when the user cancelled); the chooser starts at
// InParameterDirectory(host, name).
QString ChooseParameterFileToOpen(CDocumentHost& host, const QString& name = {});
// Several files to open, starting at InParameterDirectory(host).
QStringList ChooseParameterFilesToOpen(CDocumentHost& host);
// Where to save, starting at initial; suffix "zek"; nullopt when cancelled.
std::optional<QString> ChooseParameterFileToSave(const QString& initial);

// Reads a set; a file that is no parameter file, or no regular file (a
// FIFO, a device), shows 1451 "Falsche Datei" through host, one that cannot
// be opened its reason. p changes only on success.
bool ReadParameterFileFor(CDocumentHost& host, const QString& path, vlk::dt_parameter& p);
// Writes a set; a failure shows its path and reason through host.
bool WriteParameterFileFor(CDocumentHost& host, const std::filesystem::path& path, const vlk::dt_parameter& p);

}  // namespace zek
