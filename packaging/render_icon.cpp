// vlk-render-icon: renders an SVG icon into square PNGs for the icon theme,
// one file per size. Run by the build; needs Qt's SVG image plug-in.
//
//   vlk-render-icon ICON.svg OUT_PATTERN SIZE...
//
// OUT_PATTERN holds "%1" where the size goes ("out/%1x%1/vlk-zek.png");
// missing folders are made. Exit status 0 when every size was written.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstdio>

namespace {

bool Render(const QString& svg, int size, const QString& out)
{
    QImageReader reader(svg, "svg");
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "vlk-render-icon: %s: %s\n", qPrintable(svg), qPrintable(reader.errorString()));
        return false;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (!QDir().mkpath(QFileInfo(out).path()) || !image.save(out, "PNG")) {
        std::fprintf(stderr, "vlk-render-icon: cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || !args[2].contains("%1")) {
        std::fputs("usage: vlk-render-icon ICON.svg OUT_PATTERN SIZE...\n", stderr);
        return 2;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool number = false;
        const int size = args[i].toInt(&number);
        if (!number || size <= 0 || !Render(args[1], size, args[2].arg(size)))
            return 1;
    }
    return 0;
}
