#include "Unit2.h"

#include "FieldLabels.h"
#include "Handler.h"
#include "WindowFrame.h"

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    FixDialogFrame(this);
    DescribeFields(this);
    // Enter in a field means OK; Enter on a focused button presses that button.
    Button2->setDefault(true);
    ConnectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
}

void TForm2::Edit(savedata::SaveImage &image, std::size_t index,
                  std::function<void()> rebuildRoster)
{
    EditedImage = &image;
    EditedIndex = index;
    RebuildRoster = std::move(rebuildRoster);
    ShowName(Label6, savedata::BusyoName(image, index));
    ShowValues(Fields(), savedata::ReadBusyoFields(image, index));
    Button2->setFocus();
    CenterOnScreen(this);
    exec();
    EditedImage = nullptr;
    RebuildRoster = nullptr;
}

void TForm2::Button1Click()
{
    ShowValues(Fields(), savedata::BusyoPreset);
}

void TForm2::Button2Click()
{
    if (EditedImage) {
        savedata::ApplyBusyoFields(*EditedImage, EditedIndex, TakeValues(Fields()));
        if (RebuildRoster)
            RebuildRoster();
    }
    accept();
}

void TForm2::Button3Click()
{
    reject();
}

std::array<TCSpinEdit *, 4> TForm2::Fields() const
{
    return {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4};
}
