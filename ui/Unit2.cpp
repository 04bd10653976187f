/*
 * Fits the shared EditDialog to warlords through a table of savedata functions.
 */
#include "ui/Unit2.h"

#include "savedata/RecordEdit.h"

namespace {
constexpr RecordKind<4> Busyo = {savedata::RecordKind::Warlord, savedata::BusyoName,
                                 savedata::ReadBusyoFields, savedata::ApplyBusyoFields,
                                 savedata::BusyoPreset};
}

TForm2::TForm2(QWidget *parent) : EditDialog(parent, Busyo)
{
    // Four boxes, matching RecordKind<4> and the base class's 4.
    Bind(Label6, {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4});
}
