// Compares the pictures ui_screenshots made with the committed ones, as decoded pixels:
//   same_pictures MADE_FOLDER COMMITTED_FOLDER
// Every PNG made must be committed with the same size and pixels, and every committed PNG
// must be one the tool makes. Exits 0 when all match, 1 otherwise, saying which differ.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSet>

#include <cstdio>

namespace {

QStringList Pictures(const QDir &folder)
{
    return folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// What differs between the two decoded pictures; empty when nothing does.
QString Difference(const QImage &made, const QImage &committed)
{
    if (made.isNull() || committed.isNull())
        return QStringLiteral("does not decode");
    if (made.size() != committed.size())
        return QStringLiteral("is %1x%2, committed %3x%4")
            .arg(made.width())
            .arg(made.height())
            .arg(committed.width())
            .arg(committed.height());
    const QImage a = made.convertToFormat(QImage::Format_ARGB32);
    const QImage b = committed.convertToFormat(QImage::Format_ARGB32);
    qsizetype differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    if (differing == 0)
        return {};
    return QStringLiteral("differs in %1 pixels, the first at (%2, %3)")
        .arg(differing)
        .arg(first.x())
        .arg(first.y());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: same_pictures MADE_FOLDER COMMITTED_FOLDER\n");
        return 2;
    }
    // Decoding needs no window system; QImage needs the application's image plug-ins only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir made(QString::fromLocal8Bit(argv[1]));
    const QDir committed(QString::fromLocal8Bit(argv[2]));
    const QStringList madeNames = Pictures(made);
    bool same = !madeNames.isEmpty();
    if (!same)
        std::printf("no pictures in %s\n", argv[1]);
    for (const QString &name : madeNames) {
        const QString why = committed.exists(name) ? Difference(QImage(made.filePath(name)),
                                                                QImage(committed.filePath(name)))
                                                   : QStringLiteral("is not committed");
        std::printf("%s %s\n", qPrintable(name), why.isEmpty() ? "matches" : qPrintable(why));
        same &= why.isEmpty();
    }
    const QSet<QString> makes(madeNames.begin(), madeNames.end());
    for (const QString &name : Pictures(committed))
        if (!makes.contains(name)) {
            std::printf("%s is committed but not made by the tool\n", qPrintable(name));
            same = false;
        }
    if (!same)
        std::printf("make screenshots draws them anew into %s\n", argv[2]);
    return same ? 0 : 1;
}
