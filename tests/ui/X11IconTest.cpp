// On X11 the window manager reads every size of the icon drawn with the program, pixel for
// pixel as in its PNG files: from the main window, which hands over the built-in pixels itself,
// and from a dialog, which Qt gives the application's icon.

#include "ui/Application.h"
#include "ui/BundledIcon.h"
#include "ui/Unit1.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

xcb_connection_t *Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window's _NET_WM_ICON as the X server holds it.
QList<quint32> IconProperty(const QWidget *window)
{
    xcb_connection_t *connection = Connection();
    const char name[] = "_NET_WM_ICON";
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), atom->atom,
                         XCB_ATOM_CARDINAL, 0, 1U << 20),
        nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The pictures one after the other, each its width, its height and its pixels.
QList<QImage> Pictures(const QList<quint32> &property)
{
    QList<QImage> pictures;
    for (qsizetype at = 0; at + 2 <= property.size();) {
        const int width = static_cast<int>(property[at]);
        const int height = static_cast<int>(property[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > property.size())
            return {};
        QImage picture(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            std::copy_n(property.constData() + at + qsizetype(y) * width, width,
                        reinterpret_cast<quint32 *>(picture.scanLine(y)));
        pictures << picture;
        at += qsizetype(width) * height;
    }
    return pictures;
}

void VerifyEverySizeAsDrawn(const QWidget *window)
{
    QTRY_VERIFY(!IconProperty(window).isEmpty());
    const QList<QImage> pictures = Pictures(IconProperty(window));
    QCOMPARE(pictures.size(), 4);
    for (const QImage &picture : pictures) {
        const int side = picture.width();
        QVERIFY2(QList<int>({16, 32, 48, 256}).contains(side), qPrintable(QString::number(side)));
        const QImage drawn = QImage(QStringLiteral(ZOMAR_BUILT_ICON_DIR "/%1.png").arg(side))
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture, drawn);
    }
}

// The main window shown as at start; with no window manager it is never activated.
std::unique_ptr<TForm1> StartedForm()
{
    std::unique_ptr<TForm1> form = TForm1::Create();
    if (!form)
        return nullptr;
    ShowAtStart(*form);
    return QTest::qWaitForWindowExposed(form.get()) ? std::move(form) : nullptr;
}

} // namespace

class X11IconTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(Connection());
        SetUpApplication();
    }

    void mainWindowHandsOverEverySize()
    {
        const std::unique_ptr<TForm1> form = StartedForm();
        QVERIFY(form);
        VerifyEverySizeAsDrawn(form.get());
    }

    void dialogsTakeTheApplicationsIcon()
    {
        const std::unique_ptr<TForm1> form = StartedForm();
        QVERIFY(form);
        const QList<QDialog *> dialogs = form->findChildren<QDialog *>();
        QVERIFY(!dialogs.isEmpty());
        QDialog *dialog = dialogs.first();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        VerifyEverySizeAsDrawn(dialog);
        dialog->hide();
    }
};

QTEST_MAIN(X11IconTest)
#include "X11IconTest.moc"
