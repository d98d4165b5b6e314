#pragma once
// Finding the edit dialogs' controls by number, and running a test under a
// process locale (and Qt's default locale) that it names.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>
#include <string>

#include "testsupport/testsupport.h"
#include "ui/control_id.h"

namespace zek::test {

template <typename T>
T& Control(QDialog& dialog, std::uint32_t id)
{
    T* control = vlk::FindControl<T>(&dialog, id);
    if (!control)
        throw std::runtime_error("no control " + std::to_string(id));
    return *control;
}

inline QLineEdit& Edit(QDialog& d, std::uint32_t id) { return Control<QLineEdit>(d, id); }
inline QPushButton& Button(QDialog& d, std::uint32_t id) { return Control<QPushButton>(d, id); }
inline QRadioButton& Radio(QDialog& d, std::uint32_t id) { return Control<QRadioButton>(d, id); }
inline QLabel& Label(QDialog& d, std::uint32_t id) { return Control<QLabel>(d, id); }
inline QCheckBox& Box(QDialog& d, std::uint32_t id) { return Control<QCheckBox>(d, id); }

inline std::string TextOf(const QLineEdit& edit) { return edit.text().toStdString(); }
inline std::string TextOf(const QLabel& label) { return label.text().toStdString(); }

// Types text into the edit and clicks the button.
inline void TypeAndClick(QDialog& dialog, std::uint32_t edit, const char* text, std::uint32_t button)
{
    Edit(dialog, edit).setText(QString::fromUtf8(text));
    Button(dialog, button).click();
}

// Sets LC_ALL, the process locale and Qt's default locale for its life.
// available() is false when the system lacks the locale.
class LocaleScope {
public:
    explicit LocaleScope(const std::string& name);
    ~LocaleScope();
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    bool available() const { return available_; }

private:
    testsupport::ScopedEnv lc_all_;
    std::string old_locale_;
    QLocale old_default_;
    bool available_;
};

}  // namespace zek::test
