#pragma once
// Form3: edits one stronghold.

#include "ui_Unit3.h"

#include <RecordEdit.h>
#include <SaveImage.h>

#include <QDialog>

#include <array>
#include <functional>

class TForm3 : public QDialog, private Ui::TForm3
{
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    // Shows stronghold `index` of `image` modally. OK writes the fields into the image and
    // then calls rebuildRoster; cancel and the close box write nothing.
    void Edit(savedata::SaveImage &image, std::size_t index, std::function<void()> rebuildRoster);

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();

    std::array<TCSpinEdit *, 7> Fields() const;

    savedata::SaveImage *EditedImage = nullptr;
    std::size_t EditedIndex = 0;
    std::function<void()> RebuildRoster;
};
