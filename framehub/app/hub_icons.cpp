/*
 * Maps the hub's image numbers to icons, taken from the Qt style or painted as coloured tiles with
 * letters. Tree numbers below kTreeImageServers select style icons and higher ones a server index,
 * while the server list's icon numbers are looked up in the pairs of kServerKinds. Both ways end
 * in KindTile, so a server has the same colour and letters in the tree and in the list.
 */
#include "hub_icons.h"

#include <QApplication>
#include <QStyle>

#include <array>

#include "framehub/server_kinds.h"
#include "ui/painted_icon.h"

namespace framehub {

namespace {

constexpr int kTreeSize = 16;
constexpr int kListSize = 32;

// The colour is written as 0xRRGGBB without alpha; QColor made from a QRgb ignores alpha and is
// opaque.
struct KindLook {
    QRgb colour;
    const char* letters;
};

// One look per server index.
constexpr std::array<KindLook, kServerCount> kLooks{{
    {0x808080, "-"},
    {0x2e7d32, "CAN"},
    {0x1565c0, "IP"},
    {0x6a1b9a, "S"},
    {0x8d6e63, "M"},
    {0x00838f, "S1"},
    {0xc62828, "ZS"},
    {0xef6c00, "LB"},
    {0x4527a0, "SB"},
    {0x283593, "SIP"},
    {0x1b5e20, "CIP"},
}};

QIcon Standard(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

// The server index whose pair holds the icon number; 0 for icon 0.
int KindOfIcon(int icon_number)
{
    for (int index = 0; index < kServerCount; ++index) {
        const ServerKind& kind = kServerKinds[static_cast<std::size_t>(index)];
        if (kind.icon_registered == icon_number || kind.icon_unregistered == icon_number)
            return index;
    }
    return kNoServerIndex;
}

QPixmap KindTile(int index, int size, bool registered)
{
    const KindLook& look = kLooks[static_cast<std::size_t>(index)];
    return registered ? vlk::PaintedTile(QColor(look.colour), look.letters, size)
                      : vlk::PaintedUnavailableTile(QColor(look.colour), look.letters, size);
}

}  // namespace

QIcon HubIcon()
{
    return vlk::PaintedIcon(QColor(0x1565c0), "FH");
}

QIcon TreeImage(int number)
{
    switch (number) {
    case kTreeImageText:
        return Standard(QStyle::SP_FileDialogInfoView);
    case kTreeImageFolder: {
        QIcon icon = Standard(QStyle::SP_DirClosedIcon);
        // The Selected mode makes the view show the open folder by itself, without a change of
        // icon in the tree.
        icon.addPixmap(Standard(QStyle::SP_DirOpenIcon).pixmap(kTreeSize), QIcon::Selected);
        return icon;
    }
    case kTreeImageRequest:
        return Standard(QStyle::SP_ArrowRight);
    case kTreeImageAnswer:
        return Standard(QStyle::SP_ArrowLeft);
    default:
        break;
    }
    // Number 8 gives server index 3; number 2 gives -3, which is no server index, and so an empty
    // icon.
    const int index = number - kTreeImageServers;
    return IsServerIndex(index) ? QIcon(KindTile(index, kTreeSize, true)) : QIcon();
}

QIcon ServerImage(int icon_number)
{
    // An icon number found in no pair falls back to the look of kNoServerIndex, drawn as
    // unavailable because it differs from that kind's registered icon.
    const int index = KindOfIcon(icon_number);
    const ServerKind& kind = kServerKinds[static_cast<std::size_t>(index)];
    return QIcon(KindTile(index, kListSize, icon_number == kind.icon_registered));
}

}  // namespace framehub
