#include "ui/BundledIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

namespace {

int Area(const QSize &size)
{
    return size.width() * size.height();
}

QString FileOf(const QString &folder, int side)
{
    return folder + QStringLiteral("/%1.png").arg(side);
}

QImage Decode(const QString &file)
{
    // Named as PNG, the file skips Qt's probe of every image format plug-in, which loads each
    // plug-in's library first.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Files decoded on a thread of their own, by side, in the premultiplied form a pixmap holds,
// so that taking one copies nothing; shared by the engine's copies.
struct Ahead
{
    QList<int> sides;
    std::shared_future<QHash<int, QImage>> images;
};

// Starts decoding the files of these sides, one after the other on one thread; without a
// thread to be had, each is decoded when drawn.
std::shared_ptr<const Ahead> DecodeAhead(const QString &folder, const QList<int> &sides)
{
    auto ahead = std::make_shared<Ahead>();
    if (sides.isEmpty())
        return ahead;
    try {
        ahead->images = std::async(std::launch::async, [folder, sides] {
                            QHash<int, QImage> images;
                            for (const int side : sides) {
                                QImage image = Decode(FileOf(folder, side));
                                image.convertTo(QImage::Format_ARGB32_Premultiplied);
                                images.insert(side, image);
                            }
                            return images;
                        }).share();
        ahead->sides = sides;
    } catch (const std::system_error &) {
    }
    return ahead;
}

class BundledIconEngine : public QIconEngine
{
public:
    BundledIconEngine(QString folder, QList<int> sides, std::shared_ptr<const Ahead> ahead)
        : folder_(std::move(folder)), sides_(std::move(sides)), ahead_(std::move(ahead))
    {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (sides_.isEmpty())
            return {};
        const int side = SideFor(size);
        QSize actual(side, side);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (sides_.isEmpty())
            return {};
        // One file in Qt's own engine: it scales down and draws the mode as for many.
        return QIcon(File(SideFor(size))).pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The files are the normal, off state; Qt's file icon lists no other.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const int side : sides_)
                sizes << QSize(side, side);
        return sizes;
    }

    bool isNull() override { return sides_.isEmpty(); }
    QString key() const override { return QStringLiteral("BundledIconEngine"); }
    QIconEngine *clone() const override { return new BundledIconEngine(*this); }

private:
    // The smallest file at least as large as size, else the largest: Qt's rule, by area.
    int SideFor(const QSize &size) const
    {
        const auto fits = std::find_if(sides_.begin(), sides_.end(), [&](int side) {
            return Area(QSize(side, side)) >= Area(size);
        });
        return fits != sides_.end() ? *fits : sides_.last();
    }

    QPixmap File(int side)
    {
        auto decoded = decoded_.find(side);
        if (decoded == decoded_.end())
            decoded = decoded_.insert(side, QPixmap::fromImage(Take(side)));
        return *decoded;
    }

    // The decoded file: waited for when a thread decodes it, else decoded now.
    QImage Take(int side)
    {
        if (!ahead_->sides.contains(side))
            return Decode(FileOf(folder_, side));
        return ahead_->images.get().value(side);
    }

    QString folder_;
    QList<int> sides_; // ascending
    std::shared_ptr<const Ahead> ahead_;
    QHash<int, QPixmap> decoded_;
};

// The sides of the folder's files, ascending.
QList<int> FileSides(const QString &folder)
{
    QList<int> sides;
    // Without a name filter, which Qt would compile into a regular expression.
    const QString suffix = QStringLiteral(".png");
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        bool isSize = false;
        const int side = name.endsWith(suffix) ? name.chopped(suffix.size()).toInt(&isSize) : 0;
        if (isSize && side > 0)
            sides << side;
    }
    std::sort(sides.begin(), sides.end());
    return sides;
}

} // namespace

QIcon BundledIcon(const QString &folder, const QList<int> &sides, int aheadFrom)
{
    QList<int> kept = FileSides(folder);
    if (!sides.isEmpty())
        kept.removeIf([&](int side) { return !sides.contains(side); });
    QList<int> ahead = kept;
    ahead.removeIf([&](int side) { return aheadFrom <= 0 || side < aheadFrom; });
    return QIcon(new BundledIconEngine(folder, kept, DecodeAhead(folder, ahead)));
}
