#pragma once
// Form2: edits one warlord.

#include "ui/EditDialog.h"
#include "ui_Unit2.h"

class TForm2 : public EditDialog<Ui::TForm2, 4>
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
};
