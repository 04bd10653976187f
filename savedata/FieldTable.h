#pragma once
// Every field the editor shows and changes: which bytes make it, how it counts, and the words
// the rosters, the dialogs and the history use for it. Everything that lists fields reads them
// here.

#include "savedata/Layout.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace savedata {

enum class RecordKind {
    Warlord,    // a 22-byte record of Block A
    Stronghold, // a 178-byte record of Block B
    Treasury,   // the four Treasury bytes
    Fleet,      // the six fleet bytes
};

struct Field
{
    RecordKind kind;
    std::size_t offset;            // within the record (the Treasury's or the fleet's own bytes)
    std::size_t copyOffset;        // the game's second copy; the same as offset where it keeps one
    std::size_t size;              // 1, or 4 for the Treasury (i32 little-endian)
    int unit;                      // what one stored step counts for: 1, 10, 100 or 1000
    int maximum;                   // the field's range is 0..maximum
    int preset;                    // behind "推奨値"
    std::string_view rosterHeader; // empty: not a roster column
    int rosterWidth;
    std::string_view label;       // the dialog's label, padding and colon as shown
    std::string_view columnLabel; // a fleet field's column heading; empty elsewhere
    std::string_view unitLabel;   // "(×100人)"; empty where the dialog shows none
    std::string_view diffLabel;   // the history's words for it

    constexpr bool HasCopy() const { return copyOffset != offset; }
    // The dialog shows the second copy where the game keeps one.
    constexpr std::size_t ShownOffset() const { return HasCopy() ? copyOffset : offset; }
    constexpr bool Owns(std::size_t byte) const
    {
        return (byte >= offset && byte < offset + size) || (HasCopy() && byte == copyOffset);
    }
};

inline constexpr int ByteFieldMax = 255;
inline constexpr int TreasuryFieldMax = 2147483647;

namespace fieldtable {

constexpr Field Byte(RecordKind kind, std::size_t offset, int unit, int preset,
                     std::string_view header, int width, std::string_view label,
                     std::string_view unitLabel, std::string_view diffLabel)
{
    return {kind,   offset, offset, 1,  unit,      ByteFieldMax, preset,
            header, width,  label,  {}, unitLabel, diffLabel};
}

constexpr Field Copied(std::size_t offset, std::size_t copy, int unit, int preset,
                       std::string_view header, int width, std::string_view label,
                       std::string_view unitLabel, std::string_view diffLabel)
{
    return {RecordKind::Stronghold,
            offset,
            copy,
            1,
            unit,
            ByteFieldMax,
            preset,
            header,
            width,
            label,
            {},
            unitLabel,
            diffLabel};
}

constexpr Field Ship(std::size_t offset, std::string_view row, std::string_view column,
                     std::string_view diffLabel)
{
    return {RecordKind::Fleet, offset,   offset, 1, 10, ByteFieldMax, 20, {}, 0, row, column,
            "(×10隻)",         diffLabel};
}

} // namespace fieldtable

// In dialog order within each kind; the kinds follow each other.
inline constexpr std::array<Field, 18> Fields = {{
    fieldtable::Byte(RecordKind::Warlord, BusyoRec::Combat, 1, 10, "戦闘", 36, "戦闘能力：", {},
                     "戦闘能力"),
    fieldtable::Byte(RecordKind::Warlord, BusyoRec::Troops, 100, 60, "兵数", 50, "兵    数：",
                     "(×100人)", "兵数"),
    fieldtable::Byte(RecordKind::Warlord, BusyoRec::Guns, 100, 60, "鉄砲", 50, "鉄 砲 数：",
                     "(×100丁)", "鉄砲数"),
    fieldtable::Byte(RecordKind::Warlord, BusyoRec::Cannons, 10, 60, "大筒", 50, "大 筒 数：",
                     "(×10 門)", "大筒数"),

    fieldtable::Copied(KyotenRec::Strength, KyotenRec::Strength2, 1, 60, "強度", 36, "城 強 度：",
                       {}, "城強度"),
    fieldtable::Copied(KyotenRec::Garrison, KyotenRec::Garrison2, 100, 60, "兵数", 50, "城守兵数：",
                       "(×100人)", "城守兵数"),
    fieldtable::Byte(RecordKind::Stronghold, KyotenRec::Guns, 100, 60, "鉄砲", 50, "鉄 砲 数：",
                     "(×100丁)", "鉄砲数"),
    fieldtable::Copied(KyotenRec::Food, KyotenRec::Food2, 1, 60, "兵糧", 36, "兵    糧：", {},
                       "兵糧"),
    fieldtable::Byte(RecordKind::Stronghold, KyotenRec::Koku, 1, 80, "石高", 36, "石    高：", {},
                     "石高"),
    fieldtable::Byte(RecordKind::Stronghold, KyotenRec::Income, 1000, 13, "年収", 50, "年    収：",
                     "(×1000貫)", "年収"),
    fieldtable::Byte(RecordKind::Stronghold, KyotenRec::Population, 1000, 80, "人口", 50,
                     "人    口：", "(×1000人)", "人口"),

    {RecordKind::Treasury,
     0,
     0,
     TreasurySize,
     1,
     TreasuryFieldMax,
     900000,
     {},
     0,
     "資    金：",
     {},
     "(貫)",
     "資金"},

    fieldtable::Ship(0, "コウラギ：", "木船/鉄砲", "コウラギ　木船/鉄砲"),
    fieldtable::Ship(1, "コウラギ：", "鉄船/鉄砲", "コウラギ　鉄船/鉄砲"),
    fieldtable::Ship(2, "コウラギ：", "鉄船/大筒", "コウラギ　鉄船/大筒"),
    fieldtable::Ship(3, "ヒヅメロ：", "木船/鉄砲", "ヒヅメロ　木船/鉄砲"),
    fieldtable::Ship(4, "ヒヅメロ：", "鉄船/鉄砲", "ヒヅメロ　鉄船/鉄砲"),
    fieldtable::Ship(5, "ヒヅメロ：", "鉄船/大筒", "ヒヅメロ　鉄船/大筒"),
}};

// The fields of one kind, in dialog order.
constexpr std::span<const Field> FieldsOf(RecordKind kind)
{
    std::size_t first = 0;
    while (first < Fields.size() && Fields[first].kind != kind)
        ++first;
    std::size_t end = first;
    while (end < Fields.size() && Fields[end].kind == kind)
        ++end;
    return std::span(Fields).subspan(first, end - first);
}

template <RecordKind Kind>
inline constexpr std::size_t FieldCount = FieldsOf(Kind).size();

// The field that owns byte `byte` of a record of `kind` (either copy); nullptr for a byte no
// field owns.
constexpr const Field *FieldAt(RecordKind kind, std::size_t byte)
{
    for (const Field &field : FieldsOf(kind))
        if (field.Owns(byte))
            return &field;
    return nullptr;
}

// Bytes in one record of kind.
constexpr std::size_t RecordSize(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Warlord:
        return BusyoRec::Size;
    case RecordKind::Stronghold:
        return KyotenRec::Size;
    case RecordKind::Treasury:
        return TreasurySize;
    case RecordKind::Fleet:
        return FleetSize;
    }
    return 0;
}

static_assert(FieldCount<RecordKind::Warlord> == 4 && FieldCount<RecordKind::Stronghold> == 7);
static_assert(FieldCount<RecordKind::Treasury> == 1 && FieldCount<RecordKind::Fleet> == FleetSize);
static_assert(FieldsOf(RecordKind::Warlord).size() + FieldsOf(RecordKind::Stronghold).size() +
                      FieldsOf(RecordKind::Treasury).size() + FieldsOf(RecordKind::Fleet).size() ==
                  Fields.size(),
              "each kind's fields follow each other");

} // namespace savedata
