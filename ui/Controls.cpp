#include "ui/Controls.h"

#include "ui/TCSpinEdit.h"
#include "ui/Window.h"

#include "savedata/RecordEdit.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The record index column is left-aligned and never seen; the others are centred.
Qt::Alignment ColumnAlignment(int column)
{
    return column == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
}

// "資    金：" reads "資金": the padding lines labels up on screen only.
QString Spoken(QString text)
{
    // QChar's spaces include the full-width U+3000.
    text.removeIf([](QChar c) { return c.isSpace(); });
    // Runs after the spaces are gone, so a colon with padding behind it is at the end by now: "資
    // 金： " is first "資金：", then "資金".
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text;
}

QString RangeText(const TCSpinEdit *field)
{
    return QStringLiteral("%1～%2").arg(field->minimum()).arg(field->maximum());
}

// "(×10 門)" reads "×10門".
QString Unit(const savedata::Field &field)
{
    QString unit = Utf8(field.unitLabel);
    if (unit.startsWith(u'(') && unit.endsWith(u')'))
        unit = unit.mid(1, unit.size() - 2);
    return unit.remove(u' ');
}

} // namespace

void SetupRoster(QTreeWidget *list, std::span<const savedata::RosterColumn> columns)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setSortingEnabled(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The header made whole before the list takes it: set one by one, each text and alignment
    // would have the header take up its columns again.
    auto *headerItem = new QTreeWidgetItem;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        headerItem->setText(column, Utf8(columns[c].header));
        headerItem->setTextAlignment(column, ColumnAlignment(column));
    }
    list->setHeaderItem(headerItem);

    QHeaderView *header = list->header();
    // Without these the hidden column would be clamped to the style's minimum width.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    // Unheard by the list, the widths start no relayout at start: the list lays out its
    // header when it is first shown, with these widths.
    const QSignalBlocker quiet(header);
    for (int c = 0; c < list->columnCount(); ++c)
        list->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
}

void FillRoster(QTreeWidget *list, const std::vector<savedata::RosterRow> &rows)
{
    list->clear();
    // The rows are built outside the list and added in one call, so the view handles one insertion
    // instead of one for each row. The list owns the items from then on.
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto &row : rows) {
        auto *item = new QTreeWidgetItem;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const int column = static_cast<int>(c);
            item->setText(column, Utf8(row[c]));
            item->setTextAlignment(column, ColumnAlignment(column));
        }
        items << item;
    }
    list->addTopLevelItems(items);
}

// Goes by selection, not by the current row: after KeepCurrentRecord this gives nothing until a
// row is selected.
std::optional<std::size_t> SelectedRecord(const QTreeWidget *list, std::size_t recordCount)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return savedata::ParseRecordIndex(selected.first()->text(0).toStdString(), recordCount);
}

void SelectCurrentRow(QTreeWidget *list)
{
    // An empty list has no current item, so nothing happens there.
    if (list->selectedItems().isEmpty() && list->currentItem())
        list->currentItem()->setSelected(true);
}

void KeepCurrentRecord(QTreeWidget *list, std::size_t index)
{
    // Compares the decimal text of column 0, so record 12 is found at any row. If no row holds it,
    // the current row stays as it is.
    const QString text = QString::number(index);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        if (item->text(0) == text) {
            // NoUpdate is what leaves the selection alone; setCurrentItem without it would select
            // the row too.
            list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

void ShowName(QLabel *label, std::string_view utf8Name)
{
    label->setText(Utf8(utf8Name));
    // Only the width follows the text, and it shrinks again for a shorter name.
    label->resize(label->sizeHint().width(), label->height());
}

void DescribeFields(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(Spoken(label->text()));
    }
}

void DescribeField(TCSpinEdit *control, const savedata::Field &field)
{
    // A row label names a fleet field only together with its column.
    if (!field.columnLabel.empty())
        control->setAccessibleName(Spoken(Utf8(field.label)) + u' ' + Utf8(field.columnLabel));
    const QString range = RangeText(control);
    const QString unit = Unit(field);
    control->setToolTip(QStringLiteral("%1 の整数（範囲外の値は近い方の端になります）").arg(range));
    control->setAccessibleDescription(unit.isEmpty()
                                          ? QStringLiteral("%1 の整数").arg(range)
                                          : QStringLiteral("単位 %1、%2 の整数").arg(unit, range));
}
