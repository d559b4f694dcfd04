// Writes the desktop's icon for its icon theme: a PNG at each size and an SVG, under
// <outdir>/<N>x<N>/apps/<name>.png and <outdir>/scalable/apps/<name>.svg.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <string>

#include "media/icon.h"

namespace {

bool writePng(const QString& dir, const QString& file, int size) {
    std::vector<std::uint8_t> pixels = media::themeIcon(size);
    // The image reads the vector's buffer in place, 4 * size bytes per row, so pixels must outlive
    // the save below.
    const QImage icon(pixels.data(), size, size, 4 * size, QImage::Format_RGBA8888);
    // mkpath also succeeds when the folder exists already; && keeps save from running once it
    // fails.
    return QDir().mkpath(dir) && icon.save(dir + "/" + file, "PNG");
}

bool writeSvg(const QString& dir, const QString& file) {
    const std::string svg = media::themeIconSvg();
    QFile out(dir + "/" + file);
    // Succeeds only when every byte was written; Truncate drops the tail of an older, longer file.
    return QDir().mkpath(dir) && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(svg.data(), qint64(svg.size())) == qint64(svg.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: melquad-icongen <outdir> <name>\n");
        return 2;
    }
    const QString outdir = QString::fromLocal8Bit(argv[1]), name = QString::fromLocal8Bit(argv[2]);
    for (int size : media::themeIconSizes) {
        // %2 fills both places: outdir "icons" and size 48 give "icons/48x48/apps".
        const QString dir = QString("%1/%2x%2/apps").arg(outdir).arg(size);
        // The first size that cannot be written ends the run with status 1, before the SVG is
        // tried; usage errors give 2, and success falls off main's end with 0.
        if (!writePng(dir, name + ".png", size)) {
            std::fprintf(stderr, "melquad-icongen: cannot write the %d px icon in %s\n", size,
                         qPrintable(dir));
            return 1;
        }
    }
    if (!writeSvg(outdir + "/scalable/apps", name + ".svg")) {
        std::fprintf(stderr, "melquad-icongen: cannot write the SVG icon in %s\n", argv[1]);
        return 1;
    }
}
