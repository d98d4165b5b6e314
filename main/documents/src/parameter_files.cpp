/*
 * Puts file choosers and user messages around the reading and writing of PC parameter files. The
 * stored directory, or the home folder in its place, gives a starting path, which StartingAt
 * splits into a folder and a proposed name for the chooser. The read and write functions turn a
 * failure into one message through the host and return false, so a caller need not report it
 * again.
 */
#include "documents/parameter_files.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <system_error>

#include "documents/document_host.h"
#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "passwords/password_store.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace zek {
namespace {

constexpr std::uint32_t kWrongFile = 1451;
constexpr const char* kSuffix = "zek";

// The stored directory; tell shows a failure to store the empty entry the
// first read makes.
QString ParameterDirectoryTelling(const std::function<void(const vlk::CMessage&)>& tell)
{
    // The store is a temporary that ends with this statement, so its handler can hold tell by
    // reference.
    const QString dir = QString::fromStdString(CPasswordStore([&tell](const std::string& text) {
                                                   tell({kFailedToSetRegistry, QString::fromStdString(text), {}});
                                               }).GetParameterDirectory());
    return dir.isEmpty() ? QDir::homePath() : dir;
}

}  // namespace

QString CanonicalOrSelf(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist; without the fallback, two
    // different missing files would compare as equal.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

QString ParameterDirectory(CDocumentHost& host)
{
    return ParameterDirectoryTelling([&host](const vlk::CMessage& message) { host.ShowMessage(message); });
}

QString ParameterDirectory(QWidget* parent)
{
    return ParameterDirectoryTelling([parent](const vlk::CMessage& message) { vlk::ShowMessage(parent, message); });
}

QString InParameterDirectory(CDocumentHost& host, const QString& name)
{
    // QDir::filePath joins only a relative name: "a.zek" lands in the parameter directory, while
    // an absolute path comes back as it is.
    return QDir(ParameterDirectory(host)).filePath(name.isEmpty() ? QString("parameter") : name);
}

// A choice that starts at path: a folder, or a file proposed in its folder.
vlk::CFileChoice StartingAt(vlk::FileChoiceMode mode, const QString& path)
{
    vlk::CFileChoice choice;
    choice.mode = mode;
    choice.default_suffix = kSuffix;
    // Only an existing folder counts as one. For /home/u/parameter, where no such folder exists,
    // the chooser starts in /home/u and proposes "parameter"; if it is a folder, the chooser
    // starts inside it with no name proposed.
    if (QFileInfo(path).isDir()) {
        choice.folder = path;
    } else {
        choice.folder = QFileInfo(path).absolutePath();
        choice.file_name = QFileInfo(path).fileName();
    }
    return choice;
}

QString ChooseParameterFileToOpen(CDocumentHost& host, const QString& name)
{
    const QStringList chosen =
        vlk::ChooseFiles(nullptr, StartingAt(vlk::FileChoiceMode::Open, InParameterDirectory(host, name)));
    return chosen.isEmpty() ? QString() : chosen.front();
}

QStringList ChooseParameterFilesToOpen(CDocumentHost& host)
{
    return vlk::ChooseFiles(nullptr, StartingAt(vlk::FileChoiceMode::OpenMany, InParameterDirectory(host)));
}

std::optional<QString> ChooseParameterFileToSave(const QString& initial)
{
    const QStringList chosen = vlk::ChooseFiles(nullptr, StartingAt(vlk::FileChoiceMode::Save, initial));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

// A FIFO, a device or a folder is no parameter file; a file that cannot be
// opened is told with the reason.
bool ReadParameterFileFor(CDocumentHost& host, const QString& path, vlk::dt_parameter& p)
{
    std::error_code error;
    switch (vlk::ReadParameterFile(path.toStdString(), p, &error)) {
    case vlk::ParameterFileRead::Ok:
        return true;
    case vlk::ParameterFileRead::WrongFile:
        break;
    case vlk::ParameterFileRead::CannotOpen:
        // Leaving the switch leads to the "Falsche Datei" message below, so a folder or a FIFO is
        // told like a file with wrong content. Other reasons, such as missing access rights, get
        // their own text and return here.
        if (error == vlk::NotARegularFile() || error == std::errc::is_a_directory)
            break;
        const std::uint32_t id = vlk::zek_text::kCannotOpenFile;
        const std::string text = vlk::ZekResources().FormatString(id, {path.toStdString(), error.message()});
        host.ShowMessage({id, QString::fromStdString(text), {}});
        return false;
    }
    host.ShowMessage({kWrongFile, Text(kWrongFile), {}});
    return false;
}

bool WriteParameterFileFor(CDocumentHost& host, const std::filesystem::path& path, const vlk::dt_parameter& p)
{
    std::error_code error;
    if (vlk::WriteParameterFile(path, p, &error) == vlk::ParameterFileWrite::Ok)
        return true;
    const QString text = QString::fromStdString(vlk::ZekResources().FormatString(
        vlk::zek_text::kFileNotSaved, {path.string(), error.message()}));
    host.ShowMessage({vlk::zek_text::kFileNotSaved, text, {}});
    return false;
}

}  // namespace zek
