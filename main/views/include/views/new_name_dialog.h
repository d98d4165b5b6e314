#pragma once
// The new-name dialog (175, "Neue Name"): OK passes the typed name through
// adapt, which gives the name as it will be stored, or nothing when it
// cannot be; a name that was adapted is shown and the dialog stays, so the
// user sees it before confirming. GUI thread only.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zek {

using NameAdapter = std::function<std::optional<QString>(const QString& name)>;

// The confirmed name; nullopt after Cancel.
std::optional<QString> AskNewName(QWidget* parent, const QString& name, const NameAdapter& adapt);

}  // namespace zek
