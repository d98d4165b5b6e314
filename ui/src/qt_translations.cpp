/*
 * Installs Qt's own translations for a language, with at most one translator at a time; false
 * means that Qt's texts stay untranslated.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace vlk {

bool UseQtTranslations(const QString& iso639)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        // Taken out before it is destroyed and before the new language is looked at, so a failed
        // load leaves no old language behind.
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (iso639.isEmpty() || iso639 == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load("qtbase_" + iso639, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

}  // namespace vlk
