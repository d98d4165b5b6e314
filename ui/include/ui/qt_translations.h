#pragma once
// Qt's own texts (the buttons of message boxes, the file and printer
// dialogs, the context menus of edits) in the language of a program's
// texts, from the translations Qt installs ("qtbase_de.qm"). GUI thread
// only; the application must exist.

#include <QString>

namespace vlk {

// Replaces the translation installed before with Qt's texts for the
// language (an ISO 639 code, "de"). English, Qt's own language, and a
// language without translations leave Qt's texts English; false then.
bool UseQtTranslations(const QString& iso639);

}  // namespace vlk
