#pragma once
// "ファイルが変更されました" with "再読込": shown at the free right end of the tab row while
// the loaded save holds other content on disk than the editor loaded or wrote.

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

class ChangeNotice : public QFrame
{
    Q_OBJECT

public:
    // Placed over pages' tab row, right-aligned, so that no tab or page moves; reload is what
    // its button does.
    ChangeNotice(QTabWidget *pages, std::function<void()> reload);

    // what: the change in the history's words, for the tooltip and a screen reader. Showing
    // it raises an accessible alert once.
    void ShowChange(const QString &what);
    void Clear();

private:
    void Place();

    QTabWidget *Pages;
    QLabel *Text;
    QPushButton *Reload;
};
