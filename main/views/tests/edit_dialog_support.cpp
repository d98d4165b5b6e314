/*
 * Switches the process locale and Qt's default for a scope; member order makes it save the old
 * ones first.
 */
#include "edit_dialog_support.h"

#include <clocale>

namespace zek::test {

LocaleScope::LocaleScope(const std::string& name)
    : lc_all_("LC_ALL", name), old_locale_(std::setlocale(LC_ALL, nullptr)),
      old_default_(), available_(std::setlocale(LC_ALL, name.c_str()) != nullptr)
{
    // Cuts de_DE.UTF-8 to de_DE for QLocale.
    QLocale::setDefault(QLocale(QString::fromStdString(name).section('.', 0, 0)));
}

LocaleScope::~LocaleScope()
{
    std::setlocale(LC_ALL, old_locale_.c_str());
    QLocale::setDefault(old_default_);
}

}  // namespace zek::test
