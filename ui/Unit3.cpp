#include "Unit3.h"

#include "FieldLabels.h"
#include "Handler.h"
#include "WindowFrame.h"

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    FixDialogFrame(this);
    DescribeFields(this);
    // Enter in a field means OK; Enter on a focused button presses that button.
    Button2->setDefault(true);
    ConnectHandler(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
}

void TForm3::Edit(savedata::SaveImage &image, std::size_t index,
                  std::function<void()> rebuildRoster)
{
    EditedImage = &image;
    EditedIndex = index;
    RebuildRoster = std::move(rebuildRoster);
    ShowName(Label9, savedata::KyotenName(image, index));
    ShowValues(Fields(), savedata::ReadKyotenFields(image, index));
    Button2->setFocus();
    CenterOnScreen(this);
    exec();
    EditedImage = nullptr;
    RebuildRoster = nullptr;
}

void TForm3::Button1Click()
{
    ShowValues(Fields(), savedata::KyotenPreset);
}

void TForm3::Button2Click()
{
    if (EditedImage) {
        savedata::ApplyKyotenFields(*EditedImage, EditedIndex, TakeValues(Fields()));
        if (RebuildRoster)
            RebuildRoster();
    }
    accept();
}

void TForm3::Button3Click()
{
    reject();
}

std::array<TCSpinEdit *, 7> TForm3::Fields() const
{
    return {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4, CSpinEdit5, CSpinEdit6, CSpinEdit7};
}
