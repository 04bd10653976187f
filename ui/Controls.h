#pragma once
// The controls on the windows: the rosters, the name labels, and what the fields tell a
// screen reader and the mouse pointer.

#include "savedata/Roster.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QLabel;
class TCSpinEdit;
class QTreeWidget;
class QWidget;

// ListView1 and ListView2: report-style rosters whose hidden first column holds the record
// index.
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

// A name label grows to its text, as the label beside it leaves room for.
void ShowName(QLabel *label, std::string_view utf8Name);

// For every labelled control inside window, once its controls exist: a name without the
// label's padding and colon. A name the window already gave a control is kept.
void DescribeFields(QWidget *window);
// A spin field as the field table describes it: the unit in the description, the range in the
// tooltip, and for a fleet field a name of its row and column.
void DescribeField(TCSpinEdit *control, const savedata::Field &field);
