#pragma once
// What a window's fields tell a screen reader and the mouse pointer: a name without the
// label's padding and colon, the unit in the description, the range in the tooltip.

class QWidget;

// For every labelled control and every spin field inside window; call once its controls
// exist. A name the window already gave a field (a fleet field's row and column) is kept.
void DescribeFields(QWidget *window);
