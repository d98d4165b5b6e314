#pragma once
// The frame hub windows' texts as Qt strings, from the hub's table.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace framehub {

QString HubString(std::uint32_t id);
QString HubDialogText(std::uint32_t dialog, std::uint32_t control);
QString HubMenuText(std::uint32_t menu, std::uint32_t command);

// The text with each %s, %d, %ld or %lu in it replaced by the next
// argument, in order; a text is never used as a printf format.
QString FillText(const QString& text, const QStringList& args);

}  // namespace framehub
