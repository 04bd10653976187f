#include "ui/ChangeNotice.h"

#include "ui/Window.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

namespace {

const QString NoticeText = QStringLiteral("ファイルが変更されました");

QString Described(const QString &what)
{
    return QStringLiteral("ゲームなどがファイルを書き換えました（") + what +
           QStringLiteral("）。再読込（F5）で読み込み直します。");
}

} // namespace

ChangeNotice::ChangeNotice(QTabWidget *pages, std::function<void()> reload)
    : QFrame(pages->parentWidget()), Pages(pages), Text(new QLabel(NoticeText, this)),
      Reload(new QPushButton(QStringLiteral("再読込"), this))
{
    setObjectName(QStringLiteral("ChangeNotice"));
    Reload->setObjectName(QStringLiteral("ReloadButton"));
    Text->setObjectName(QStringLiteral("ChangeNoticeText"));
    setAccessibleName(NoticeText);
    Reload->setAccessibleName(QStringLiteral("再読込"));
    // Tab keeps the specified order: the notice is reached by the mouse, F5 and the menu.
    Reload->setFocusPolicy(Qt::NoFocus);
    Reload->setAutoDefault(false);
    // A palette, not a style sheet: that would give the label a style of its own to build.
    QPalette red = Text->palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    Text->setPalette(red);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(Text);
    row->addWidget(Reload);
    connect(Reload, &QPushButton::clicked, this,
            [command = std::move(reload)] { RunHandler(command); });
    hide();
}

void ChangeNotice::ShowChange(const QString &what)
{
    const QString described = Described(what);
    for (QWidget *part : {static_cast<QWidget *>(this), static_cast<QWidget *>(Text),
                          static_cast<QWidget *>(Reload)}) {
        part->setToolTip(described);
        part->setAccessibleDescription(described);
    }
    if (isVisible())
        return;
    Place();
    show();
    raise();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ChangeNotice::Clear()
{
    hide();
}

// Right-aligned in the tab row, no taller than the tabs; the tabs use about 170 px of 433.
void ChangeNotice::Place()
{
    // A gap above keeps it clear of the buttons that end just over the tab row.
    constexpr int Gap = 2;
    const QTabBar *tabs = Pages->tabBar();
    const int height = std::max(tabs->height(), tabs->sizeHint().height()) - 2 * Gap;
    Reload->setFixedHeight(height);
    const QSize size(sizeHint().width(), height);
    const QRect row = Pages->geometry();
    setGeometry(row.right() - size.width(), row.top() + Gap, size.width(), size.height());
}
