// framehub-info-shot FILE.png: the frame hub's "Info & mapping" window with
// two clients, drawn offscreen by the real program's windows and saved as
// an image for the documentation (scripts/screenshots). Runs on the session
// bus it is given; "VLK_ZEK_Serial.Application" should be registered there.

#include <QApplication>
#include <QPixmap>
#include <QTreeWidget>

#include <unistd.h>

#include <cstdio>

#include "framehub/hub_core.h"
#include "hub_program.h"
#include "hub_window.h"
#include "hub_window_part.h"
#include "info_mapping_dialog.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: framehub-info-shot FILE.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    const auto windows = vlk::CWindowPart::Linked(framehub::HubWindowPart());
    framehub::CHubProgram program(false, windows.get());
    if (const auto status = program.Start())
        return *status;
    framehub::CHubCore& core = *program.core();
    core.SetDefaultMapping(6);
    const framehub::Caller caller{static_cast<std::int32_t>(getpid()), ""};
    core.CDNewClient(caller, 1, "ZEK");
    core.CDAddMapping(caller, 1, 100, 101, "RPC_DSP", "ZEK");
    core.CDNewClient(caller, 2, "Palm");
    core.CDAddMapping(caller, 2, 102, 103, "RPC_DSP", "PALM");
    core.RemapClient(2, 0);

    framehub::CInfoMappingDialog& info = *static_cast<framehub::CHubWindow*>(program.view())->info();
    info.Open();
    // The refreshes that the registrations posted rebuild the tree first.
    QApplication::processEvents();
    QTreeWidgetItem* clients = info.tree()->topLevelItem(1);
    for (QTreeWidgetItem* item = clients->child(0); item; item = item->child(0))
        item->setExpanded(true);
    info.tree()->setCurrentItem(clients->child(0));
    info.resize(780, 460);
    QApplication::processEvents();
    const bool saved = info.grab().save(QString::fromLocal8Bit(argv[1]));
    program.Stop();
    return saved ? 0 : 1;
}
