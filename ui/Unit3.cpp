/*
 * Fits the shared EditDialog to strongholds through a table of savedata functions.
 */
#include "ui/Unit3.h"

#include "savedata/RecordEdit.h"

namespace {
constexpr RecordKind<7> Kyoten = {savedata::RecordKind::Stronghold, savedata::KyotenName,
                                  savedata::ReadKyotenFields, savedata::ApplyKyotenFields,
                                  savedata::KyotenPreset};
}

TForm3::TForm3(QWidget *parent) : EditDialog(parent, Kyoten)
{
    // Seven boxes, matching RecordKind<7> and the base class's 7.
    Bind(Label9,
         {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4, CSpinEdit5, CSpinEdit6, CSpinEdit7});
}
