#pragma once
// What Form2 and Form3 share: one record of the image, shown in spin fields and written on OK.

#include "ui/Controls.h"
#include "ui/TCSpinEdit.h"
#include "ui/Window.h"

#include "savedata/FieldTable.h"
#include "savedata/SaveImage.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstddef>
#include <string>

// How the core names, reads and writes one kind of record, and its "推奨値".
template <std::size_t N>
struct RecordKind
{
    using Values = std::array<int, N>;
    savedata::RecordKind fields; // the field table's rows for the dialog's fields
    std::string (*name)(const savedata::SaveImage &, std::size_t);
    Values (*read)(const savedata::SaveImage &, std::size_t);
    void (*apply)(savedata::SaveImage &, std::size_t, const Values &);
    Values preset;
};

// Form is the dialog's Designer form: Button1 "推奨値", Button2 "OK", Button3 "ｷｬﾝｾﾙ".
template <typename Form, std::size_t N>
class EditDialog : public QDialog, protected Form
{
public:
    // Shows record `index` of `image` modally. OK writes the fields into the image and
    // returns true, for the caller to rebuild its roster; cancel and the close box write
    // nothing and return false.
    bool Edit(savedata::SaveImage &image, std::size_t index)
    {
        EditedImage = &image;
        EditedIndex = index;
        ShowName(NameLabel, Kind.name(image, index));
        ShowValues(Fields, Kind.read(image, index));
        this->Button2->setFocus();
        CenterOnScreen(this);
        const bool written = exec() == QDialog::Accepted;
        EditedImage = nullptr;
        return written;
    }

protected:
    EditDialog(QWidget *parent, const RecordKind<N> &kind) : QDialog(parent), Kind(kind)
    {
        this->setupUi(this);
        FixDialogFrame(this);
        DescribeFields(this);
        // Enter in a field means OK; Enter on a focused button presses that button.
        this->Button2->setDefault(true);
        ConnectHandler(this->Button1, &QPushButton::clicked, this, &EditDialog::Button1Click);
        ConnectHandler(this->Button2, &QPushButton::clicked, this, &EditDialog::Button2Click);
        ConnectHandler(this->Button3, &QPushButton::clicked, this, &EditDialog::Button3Click);
    }

    // The form's name label and its spin fields in the record kind's field order.
    void Bind(QLabel *nameLabel, const std::array<TCSpinEdit *, N> &fields)
    {
        NameLabel = nameLabel;
        Fields = fields;
        const auto table = savedata::FieldsOf(Kind.fields);
        for (std::size_t n = 0; n < N; ++n)
            DescribeField(fields[n], table[n]);
    }

    void Button1Click() { ShowValues(Fields, Kind.preset); }

    void Button2Click()
    {
        if (EditedImage)
            Kind.apply(*EditedImage, EditedIndex, TakeValues(Fields));
        accept();
    }

    void Button3Click() { reject(); }

private:
    const RecordKind<N> &Kind;
    QLabel *NameLabel = nullptr;
    std::array<TCSpinEdit *, N> Fields{};
    savedata::SaveImage *EditedImage = nullptr;
    std::size_t EditedIndex = 0;
};
