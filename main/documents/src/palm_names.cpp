/*
 * Translates between the name bytes the handheld stores and the text shown for them. Reset fills
 * the map from shown name to bytes, Stored looks a name up there, and Renamed replaces one entry.
 */
#include "documents/palm_names.h"

#include <QStringDecoder>

namespace zek {

QString ShownPalmName(const std::string& stored)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString runs the decoder, so it must come before hasError is asked. The
    // lone byte 0xE4 fails as UTF-8 and is shown as Latin-1 "ä".
    const QString text = utf8(QByteArrayView(stored.data(), static_cast<qsizetype>(stored.size())));
    return utf8.hasError() ? QString::fromLatin1(stored.data(), static_cast<qsizetype>(stored.size())) : text;
}

QStringList CPalmNames::Reset(const std::vector<std::string>& stored)
{
    stored_.clear();
    QStringList shown;
    for (const std::string& name : stored) {
        shown << ShownPalmName(name);
        stored_[shown.back()] = name;
    }
    return shown;
}

std::string CPalmNames::Stored(const QString& shown) const
{
    const auto it = stored_.find(shown);
    return it == stored_.end() ? shown.toStdString() : it->second;
}

QString CPalmNames::Renamed(const QString& old_shown, const std::string& stored)
{
    stored_.erase(old_shown);
    const QString shown = ShownPalmName(stored);
    stored_[shown] = stored;
    return shown;
}

}  // namespace zek
