#pragma once
// Save files for the window tests, in Qt's terms: names as QString, bytes as QByteArray. The
// bytes are placed by SaveBuilder, at the offsets of SaveLayout.h.

#include "tests/support/QtSupport.h"
#include "tests/support/SaveBuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr int BusyoAt(int index)
{
    return int(testing_support::BusyoAt(std::size_t(index)));
}
inline constexpr int KyotenAt(int index)
{
    return int(testing_support::KyotenAt(std::size_t(index)));
}
inline constexpr int TreasuryAt = int(testing_support::TreasuryAt);
inline constexpr int FleetAt = int(testing_support::FleetAt);

// Name bytes in code page 932.
QByteArray Cp932(const QString &text);

struct Busyo
{
    QString name;
    std::uint8_t faction;
    std::array<std::uint8_t, 4> values; // combat, troops, guns, cannons
};

struct Kyoten
{
    QString name;
    std::uint8_t faction;
    std::array<std::uint8_t, 7> values; // strength, garrison, guns, food, koku, income, people
    std::array<std::uint8_t, 3> copies; // second strength, garrison, food
};

class TestSave
{
public:
    // Every record starts in no house (faction byte 200), so only placed ones are listed.
    explicit TestSave(std::uint32_t seed = 1, int size = 20480);
    explicit TestSave(testing_support::SaveBuilder builder) : builder_(std::move(builder)) {}

    TestSave &Put(int index, const Busyo &busyo);
    TestSave &Put(int index, const Kyoten &kyoten);
    TestSave &PutName(int offset, int width, const QByteArray &cp932);
    TestSave &Treasury(std::int32_t value);
    TestSave &Fleet(const std::array<std::uint8_t, 6> &ships);
    // For anything else, such as a faction byte beyond the strongholds.
    testing_support::SaveBuilder &builder() { return builder_; }
    QByteArray bytes() const;

    // Writes the save as a new file and returns its path.
    QString WriteTo(const QString &path) const;

private:
    testing_support::SaveBuilder builder_;
};

// testing_support::StandardSave (StandardSave.cpp says what it holds).
TestSave StandardSave();

// testing_support::TreasuryBytes.
QByteArray Int32Le(qint32 value);

QByteArray ReadAll(const QString &path);
// The offsets at which two equally long files differ.
QList<int> Differences(const QByteArray &before, const QByteArray &after);
