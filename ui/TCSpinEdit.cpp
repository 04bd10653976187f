#include "TCSpinEdit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QWheelEvent>

#include <climits>

TCSpinEdit::TCSpinEdit(QWidget *parent) : QSpinBox(parent)
{
    // Plain ASCII digits whatever the desktop's locale, as the validator expects.
    setLocale(QLocale::c());
    setRange(0, 255);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setFocusPolicy(Qt::StrongFocus);
}

int TCSpinEdit::TakeValue()
{
    interpretText();
    return value();
}

QValidator::State TCSpinEdit::validate(QString &text, int &pos) const
{
    static const QRegularExpression signedDigits(QStringLiteral("^[+-]?[0-9]*$"));
    if (!signedDigits.match(text.trimmed()).hasMatch())
        return QValidator::Invalid;
    const QValidator::State state = QSpinBox::validate(text, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void TCSpinEdit::fixup(QString &text) const
{
    static const QRegularExpression anyDigit(QStringLiteral("[0-9]"));
    const QString trimmed = text.trimmed();
    bool ok = false;
    qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) {
        if (trimmed.contains(anyDigit))
            value = trimmed.startsWith(u'-') ? LLONG_MIN : LLONG_MAX;
        else
            value = 0;
    }
    text = QString::number(qBound(qlonglong(minimum()), value, qlonglong(maximum())));
}

void TCSpinEdit::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QSpinBox::wheelEvent(event);
    else
        event->ignore();
}
