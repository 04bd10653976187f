#pragma once
// Form3: edits one stronghold.

#include "ui/EditDialog.h"
#include "ui_Unit3.h"

class TForm3 : public EditDialog<Ui::TForm3, 7>
{
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);
};
