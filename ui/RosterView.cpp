/*
 * Runs a tree widget as a flat table in which the text of column 0 ties each row to its record.
 * SetupRoster fixes the columns first, then FillRoster replaces the rows as often as needed.
 * SelectedRecord and KeepCurrentRecord find a record through that text, so a row's position never
 * stands for one. Selected and current are separate states here, and only the selected row counts
 * for SelectedRecord.
 */
#include "RosterView.h"

#include <RecordEdit.h>

#include <QHeaderView>
#include <QTreeWidget>

namespace {

QString Utf8(std::string_view text)
{
    // The length is passed because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The record index column is left-aligned and never seen; the others are centred.
Qt::Alignment ColumnAlignment(int column)
{
    return column == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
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

    QStringList headers;
    for (const auto &column : columns)
        headers << Utf8(column.header);
    // The count equals columns.size(), which keeps the index in the loop below inside the span.
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(headers);

    QHeaderView *header = list->header();
    // Without these the hidden column would be clamped to the style's minimum width.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Fixed stops the user from dragging the index column into view; setColumnWidth still applies
    // to it.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int c = 0; c < list->columnCount(); ++c) {
        list->headerItem()->setTextAlignment(c, ColumnAlignment(c));
        list->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
    }
}

void FillRoster(QTreeWidget *list, const std::vector<savedata::RosterRow> &rows)
{
    // Deletes the old items, so no pointer to a row may be kept across a refill.
    list->clear();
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
    // The list takes ownership of the items here, in one insertion instead of one per row.
    list->addTopLevelItems(items);
}

std::optional<std::size_t> SelectedRecord(const QTreeWidget *list, std::size_t recordCount)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return savedata::ParseRecordIndex(selected.first()->text(0).toStdString(), recordCount);
}

void SelectCurrentRow(QTreeWidget *list)
{
    // An existing selection wins, even when the current row is a different one.
    if (list->selectedItems().isEmpty() && list->currentItem())
        list->currentItem()->setSelected(true);
}

void KeepCurrentRecord(QTreeWidget *list, std::size_t index)
{
    // Matched as plain decimal text: index 12 finds "12". If the record is no longer listed,
    // nothing matches and the current row is left alone.
    const QString text = QString::number(index);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        if (item->text(0) == text) {
            // NoUpdate moves only the current row; the shorter setCurrentItem would select it as
            // well.
            list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}
