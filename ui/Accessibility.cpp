/*
 * Changes what Qt tells assistive tools about some widgets, and how a combo box takes the wheel.
 * WindowKinds, once installed as a factory, picks an interface by class name, NamedComboBox for a
 * combo box with an accessible name. Separately, an event filter parented to a combo box holds
 * back wheel events while the box lacks the focus.
 */
#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace {

// Named by its accessible name, valued by its text; its list stays reachable as a last child.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }

    QAccessibleInterface *child(int index) const override
    {
        // The list takes the index just past the base class's children: with two of those,
        // childCount is 3 and child(2) is the list. childCount, child and indexOfChild have to
        // agree on this.
        if (index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(Box()->view());
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() == Box()->view())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *WindowKinds(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm1") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // Only a picker with a name of its own; any other keeps Qt's interface.
    if (className == QLatin1String("QComboBox")) {
        auto *box = static_cast<QComboBox *>(object);
        // Qt keeps the interface it gets for an object, so the accessible name has to be set
        // before the box is first queried.
        if (!box->accessibleName().isEmpty())
            return new NamedComboBox(box);
    }
    // Null passes the object on to Qt's other factories.
    return nullptr;
}

class WheelOnlyWhenFocused : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *box = static_cast<QComboBox *>(parent());
        // The text field inside is focused while the box is.
        if (box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus()))
            return false;
        // Left unaccepted, the swallowed event goes on to the parent widget, which can scroll
        // instead.
        event->ignore();
        return watched == box;
    }
};

} // namespace

void InstallAccessibleKinds()
{
    static const bool installed = [] {
        QAccessible::installFactory(WindowKinds);
        return true;
    }();
    (void)installed;
}

void KeepWheelToFocused(QComboBox *box)
{
    // The box is the filter's parent: it deletes the filter, and eventFilter casts parent() back
    // to it.
    box->installEventFilter(new WheelOnlyWhenFocused(box));
}
