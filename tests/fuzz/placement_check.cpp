// Window placements and bar state as the settings keep them, of any bytes:
// a placement text that is read is written out as a text that reads back
// the same, and once brought onto the screens it lies on one of them; the
// bytes given to
// the main window's restoreState and restoreGeometry are taken or refused
// without fault, and a state the window then saves is restored as itself.
//
// Input: the placement text up to the first 0xFF byte, then the state.

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <memory>

#include "fuzz_checks.h"
#include "ui/window_placement.h"

namespace fuzzcheck {

namespace {

const QList<QRect> kScreens = {QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)};

bool OnAScreen(const QRect& rect)
{
    return std::any_of(kScreens.begin(), kScreens.end(), [&](const QRect& s) { return s.contains(rect); });
}

// An offscreen application and a main window with bars and a dock, as the
// main program's, made once.
struct Window {
    int argc = 1;
    char name[8] = "fuzzer";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMainWindow> window;

    Window()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<QMainWindow>();
        auto* bar = window->addToolBar(QStringLiteral("bar"));
        bar->setObjectName(QStringLiteral("57600"));
        auto* dock = new QDockWidget(QStringLiteral("dock"), window.get());
        dock->setObjectName(QStringLiteral("59422"));
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        window->statusBar();
    }
};

std::string CheckText(const QString& text)
{
    if (const auto placement = vlk::ParsePlacement(text)) {
        const auto again = vlk::ParsePlacement(vlk::FormatPlacement(*placement));
        if (!again || again->normal != placement->normal || again->show_state != placement->show_state ||
            again->flags != placement->flags)
            return "a placement written out reads back otherwise";
        if (!OnAScreen(vlk::ClampOntoScreens(placement->normal, kScreens)))
            return "a placement brought onto the screens lies on none";
    }
    return {};
}

}  // namespace

std::string CheckPlacements(Input input)
{
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const std::size_t split = std::min(all.find('\xff'), all.size());
    const QString text = QString::fromUtf8(all.data(), static_cast<qsizetype>(split));
    if (std::string fault = CheckText(text); !fault.empty())
        return fault;

    static Window main;
    const QByteArray state(all.data() + std::min(split + 1, all.size()),
                           static_cast<qsizetype>(all.size() - std::min(split + 1, all.size())));
    main.window->restoreGeometry(state);
    main.window->restoreState(state);
    const QByteArray saved = main.window->saveState();
    if (!main.window->restoreState(saved) || main.window->saveState() != saved)
        return "a state the window saved is not restored as itself";
    return {};
}

}  // namespace fuzzcheck
