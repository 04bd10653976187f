// Writes the window icon's pictures as a C++ array, decoded from the icon's PNG files at
// build time and laid out as X11's icon property holds them: the editor then hands them to
// the window system as they are, with no PNG decoding, no thread and no copy at start.
//
// zomar_icon_pictures OUTPUT.cpp FILE.png...   (each file square, named by its side)

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

// Unpremultiplied ARGB32, as the window system's icon property holds it.
QImage Read(const QString &file)
{
    QImageReader reader(file, "png");
    QImage image = reader.read();
    if (image.isNull() || image.width() != image.height())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

// One picture as X11's _NET_WM_ICON holds it: its width, its height, then its pixels.
void WritePicture(QTextStream &out, const QImage &image)
{
    out << "    " << image.width() << ", " << image.height() << ",\n";
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << (x % 8 == 0 ? "    " : " ") << "0x" << QString::number(row[x], 16)
                << (x % 8 == 7 || x + 1 == image.width() ? ",\n" : ",");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp FILE.png...\n", argv[0]);
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// Written by zomar_icon_pictures from the icon's PNG files.\n"
           "#include \"ui/BundledIcon.h\"\n\n#include <cstdint>\n\nnamespace {\n\n"
           "// Every picture in a row, as the window property takes them all at once.\n"
           "alignas(16) const std::uint32_t Property[] = {\n";
    QList<QPair<int, qsizetype>> pictures; // side, where its pixels start
    qsizetype at = 0;
    for (int i = 2; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        const QImage image = Read(file);
        bool named = false;
        const int side = QFileInfo(file).completeBaseName().toInt(&named);
        if (image.isNull() || !named || side != image.width()) {
            std::fprintf(stderr, "%s: not a square PNG named by its side\n", argv[i]);
            return 1;
        }
        WritePicture(out, image);
        pictures.append({side, at + 2});
        at += 2 + static_cast<qsizetype>(side) * side;
    }
    out << "};\n\nconst IconPicture Pictures[] = {\n";
    for (const auto &[side, start] : pictures)
        out << "    {" << side << ", Property + " << start << "},\n";
    out << "};\n\n} // namespace\n\n"
           "std::span<const IconPicture> EditorIconPictures()\n{\n    return Pictures;\n}\n\n"
           "std::span<const std::uint32_t> EditorIconProperty()\n{\n    return Property;\n}\n";
    out.flush();
    QSaveFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly) || output.write(text.toUtf8()) < 0 || !output.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
