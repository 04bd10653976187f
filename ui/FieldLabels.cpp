/*
 * Gives the fields of a window their names, descriptions and tooltips from what is already on it.
 * Names come from buddy labels, units from label positions and ranges from the spin fields'
 * limits, so all of these must be set before DescribeFields runs.
 */
#include "FieldLabels.h"

#include "TCSpinEdit.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

// "資    金：" reads "資金": the padding lines labels up on screen only.
QString Spoken(QString text)
{
    // U+3000 is listed by itself because \s matches only ASCII spaces unless Unicode properties
    // are switched on. Being static, the pattern is built once.
    static const QRegularExpression padding(QStringLiteral("[\\s\\x{3000}]+"));
    text.remove(padding);
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text;
}

QString RangeText(const TCSpinEdit *field)
{
    return QStringLiteral("%1～%2").arg(field->minimum()).arg(field->maximum());
}

// The unit is the parenthesised label on the field's row, right of it: "(×100人)".
QString UnitOf(const TCSpinEdit *field)
{
    const QRect box = field->geometry();
    const QLabel *nearest = nullptr;
    for (const QLabel *label :
         field->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect at = label->geometry();
        const bool onTheRow = at.center().y() >= box.top() && at.center().y() <= box.bottom();
        // Starting with a half-width parenthesis is what marks a label as a unit; a label to the
        // left of the field is passed over.
        if (!onTheRow || at.left() < box.right() || !label->text().startsWith(u'('))
            continue;
        if (!nearest || at.left() < nearest->geometry().left())
            nearest = label;
    }
    // An empty unit makes DescribeFields leave the 単位 part out.
    if (!nearest)
        return {};
    QString unit = nearest->text();
    return unit.mid(1, unit.size() - 2).remove(u' ');
}

} // namespace

void DescribeFields(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        // Fills only an empty name, so names set by the window must be in place before this call.
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(Spoken(label->text()));
    }
    for (TCSpinEdit *field : window->findChildren<TCSpinEdit *>()) {
        const QString range = RangeText(field);
        const QString unit = UnitOf(field);
        field->setToolTip(
            QStringLiteral("%1 の整数（範囲外の値は近い方の端になります）").arg(range));
        field->setAccessibleDescription(
            unit.isEmpty() ? QStringLiteral("%1 の整数").arg(range)
                           : QStringLiteral("単位 %1、%2 の整数").arg(unit, range));
    }
}
