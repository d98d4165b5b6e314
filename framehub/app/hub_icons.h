#pragma once
// The frame hub's images, drawn in code: the program's icon (window and
// tray), the 16x16 images of the "Info & mapping" tree and the 32x32
// images of its server list. GUI thread only.

#include <QIcon>

namespace framehub {

// The tree's images by number: 0 the destination and comm type items, 1
// the "Clients" and mapping items (closed; open when selected), 3 the
// request address, 4 the answer address, and 5 + server index for a server.
inline constexpr int kTreeImageText = 0;
inline constexpr int kTreeImageFolder = 1;
inline constexpr int kTreeImageRequest = 3;
inline constexpr int kTreeImageAnswer = 4;
inline constexpr int kTreeImageServers = 5;

QIcon HubIcon();
QIcon TreeImage(int number);
// The server list's image of a server kind: the first of its pair when its
// name is registered, the second when not (kServerKinds).
QIcon ServerImage(int icon_number);

}  // namespace framehub
