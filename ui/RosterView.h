#pragma once
// ListView1 and ListView2: report-style rosters whose hidden first column holds the record
// index.

#include <Roster.h>

#include <optional>
#include <span>
#include <vector>

class QTreeWidget;

void SetupRoster(QTreeWidget *list, std::span<const savedata::RosterColumn> columns);
// Replaces every row; no row is selected afterwards.
void FillRoster(QTreeWidget *list, const std::vector<savedata::RosterRow> &rows);
// Selects the current row when no row is selected.
void SelectCurrentRow(QTreeWidget *list);
// After a rebuild: the row of record index becomes current, still with no row selected, so
// the keyboard goes on from the record just edited.
void KeepCurrentRecord(QTreeWidget *list, std::size_t index);
// The record index of the selected row, if a row is selected.
std::optional<std::size_t> SelectedRecord(const QTreeWidget *list, std::size_t recordCount);
