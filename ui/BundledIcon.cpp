#include "ui/BundledIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

int Area(const QSize &size)
{
    return size.width() * size.height();
}

// At its own size, over the pixels themselves: a pixmap of another format would be a converted
// copy, which X11 would convert back for the window's icon property. To be scaled, in the
// premultiplied form of a pixmap Qt reads from a file, so that it scales as Qt's file icon.
QPixmap PixmapOf(const IconPicture &picture, bool toScale)
{
    const QImage image(reinterpret_cast<const uchar *>(picture.argb), picture.side, picture.side,
                       static_cast<qsizetype>(picture.side) * 4, QImage::Format_ARGB32);
    return toScale ? QPixmap::fromImage(image) : QPixmap::fromImage(image, Qt::NoFormatConversion);
}

class BundledIconEngine : public QIconEngine
{
public:
    explicit BundledIconEngine(std::vector<IconPicture> pictures) : pictures_(std::move(pictures))
    {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (pictures_.empty())
            return {};
        const int side = PictureFor(size).side;
        QSize actual(side, side);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (pictures_.empty())
            return {};
        // One picture in Qt's own engine: it scales down and draws the mode as for many.
        const IconPicture &picture = PictureFor(size);
        const bool toScale = actualSize(size, mode, state) != QSize(picture.side, picture.side);
        return QIcon(Pixmap(picture, toScale)).pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are the normal, off state; Qt's file icon lists no other.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const IconPicture &picture : pictures_)
                sizes << QSize(picture.side, picture.side);
        return sizes;
    }

    bool isNull() override { return pictures_.empty(); }
    QString key() const override { return QStringLiteral("BundledIconEngine"); }
    QIconEngine *clone() const override { return new BundledIconEngine(*this); }

private:
    // The smallest picture at least as large as size, else the largest: Qt's rule, by area.
    const IconPicture &PictureFor(const QSize &size) const
    {
        const auto fits = std::find_if(pictures_.begin(), pictures_.end(), [&](const auto &p) {
            return Area(QSize(p.side, p.side)) >= Area(size);
        });
        return fits != pictures_.end() ? *fits : pictures_.back();
    }

    QPixmap Pixmap(const IconPicture &picture, bool toScale)
    {
        QHash<int, QPixmap> &pixmaps = toScale ? toScale_ : asTheyAre_;
        auto made = pixmaps.find(picture.side);
        if (made == pixmaps.end())
            made = pixmaps.insert(picture.side, PixmapOf(picture, toScale));
        return *made;
    }

    std::vector<IconPicture> pictures_; // ascending
    QHash<int, QPixmap> asTheyAre_;
    QHash<int, QPixmap> toScale_;
};

} // namespace

QIcon BundledIcon(std::span<const IconPicture> pictures)
{
    std::vector<IconPicture> kept(pictures.begin(), pictures.end());
    std::erase_if(kept, [](const IconPicture &p) { return p.side <= 0 || p.argb == nullptr; });
    std::sort(kept.begin(), kept.end(),
              [](const auto &a, const auto &b) { return a.side < b.side; });
    return QIcon(new BundledIconEngine(std::move(kept)));
}

QIcon EditorIcon()
{
    return BundledIcon(EditorIconPictures());
}
