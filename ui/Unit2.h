#pragma once
// Form2: edits one warlord.

#include "ui_Unit2.h"

#include <RecordEdit.h>
#include <SaveImage.h>

#include <QDialog>

#include <array>
#include <functional>

class TForm2 : public QDialog, private Ui::TForm2
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Shows warlord `index` of `image` modally. OK writes the fields into the image and then
    // calls rebuildRoster; cancel and the close box write nothing.
    void Edit(savedata::SaveImage &image, std::size_t index, std::function<void()> rebuildRoster);

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();

    std::array<TCSpinEdit *, 4> Fields() const;

    savedata::SaveImage *EditedImage = nullptr;
    std::size_t EditedIndex = 0;
    std::function<void()> RebuildRoster;
};
