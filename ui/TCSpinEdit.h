#pragma once
// The editor's spin field: a whole number kept within 0..maximum.

#include <QSpinBox>

#include <array>
#include <cstddef>

class TCSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TCSpinEdit(QWidget *parent = nullptr);

    // The value of the text shown, interpreted now even while the field has the focus.
    int TakeValue();
    void stepBy(int steps) override;

signals:
    // The arrows, Page Up/Down, the buttons or the wheel changed the value: each step is as
    // final as leaving the field.
    void Stepped();

protected:
    // Out-of-range numbers may be typed; they become the nearest bound once interpreted.
    QValidator::State validate(QString &text, int &pos) const override;
    // Digits go to the nearest bound (overflow counts as very large); no digits read as 0.
    void fixup(QString &text) const override;
    // Scrolling past a field leaves it alone: the wheel changes only the focused field.
    void wheelEvent(QWheelEvent *event) override;
};

template <std::size_t N>
void ShowValues(const std::array<TCSpinEdit *, N> &fields, const std::array<int, N> &values)
{
    for (std::size_t i = 0; i < N; ++i)
        fields[i]->setValue(values[i]);
}

template <std::size_t N>
std::array<int, N> TakeValues(const std::array<TCSpinEdit *, N> &fields)
{
    std::array<int, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = fields[i]->TakeValue();
    return values;
}
