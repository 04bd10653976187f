#include "ui/TCSpinEdit.h"

#include <QLocale>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace {

// ASCII only: the validator and the C locale read no other digits.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An optional sign, then digits: all a number typed here may be.
bool IsSignedDigits(QStringView text)
{
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.mid(1);
    return std::all_of(text.begin(), text.end(), IsDigit);
}

} // namespace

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

void TCSpinEdit::stepBy(int steps)
{
    const int before = value();
    QSpinBox::stepBy(steps);
    if (value() != before)
        emit Stepped();
}

QValidator::State TCSpinEdit::validate(QString &text, int &pos) const
{
    if (!IsSignedDigits(QStringView(text).trimmed()))
        return QValidator::Invalid;
    const QValidator::State state = QSpinBox::validate(text, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void TCSpinEdit::fixup(QString &text) const
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) {
        if (std::any_of(trimmed.begin(), trimmed.end(), IsDigit))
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
