/*
 * Wraps SaveBuilder for Qt callers: indexes, names and byte arrays are converted here, and the
 * builder does the placing. The setters return the same TestSave, so calls chain. bytes() and
 * WriteTo read the builder's current content, so what is placed after either call is not in its
 * result.
 */
#include "tests/support/TestSave.h"

#include "tests/support/StandardSave.h"

#include <QFile>

namespace {

testing_support::Bytes AsBytes(const QByteArray &bytes)
{
    // Built from both iterators, so NUL bytes inside the data are kept; each char becomes its
    // value modulo 256.
    return testing_support::Bytes(bytes.begin(), bytes.end());
}

QByteArray AsByteArray(const testing_support::Bytes &bytes)
{
    // The explicit length keeps embedded NULs, and this constructor makes a deep copy that
    // outlives the vector.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

QByteArray Cp932(const QString &text)
{
    return AsByteArray(testing_support::Cp932(text.toStdString()));
}

QByteArray Int32Le(qint32 value)
{
    return AsByteArray(testing_support::TreasuryBytes(value));
}

TestSave::TestSave(std::uint32_t seed, int size) : builder_(seed, std::size_t(size)) {}

TestSave &TestSave::PutName(int offset, int width, const QByteArray &cp932)
{
    builder_.Name(std::size_t(offset), std::size_t(width), AsBytes(cp932));
    return *this;
}

TestSave &TestSave::Put(int index, const Busyo &busyo)
{
    const auto i = std::size_t(index);
    builder_.Busyo(i, busyo.faction).BusyoValues(i, busyo.values);
    // The name is written even when empty, which fills the field with NULs; calling the builder's
    // Busyo without a name would keep the filler.
    return PutName(BusyoAt(index), int(testing_support::BusyoNameWidth), Cp932(busyo.name));
}

TestSave &TestSave::Put(int index, const Kyoten &kyoten)
{
    const auto i = std::size_t(index);
    builder_.Kyoten(i, kyoten.faction).KyotenValues(i, kyoten.values, kyoten.copies);
    return PutName(KyotenAt(index), int(testing_support::KyotenNameWidth), Cp932(kyoten.name));
}

TestSave &TestSave::Treasury(std::int32_t value)
{
    builder_.Treasury(value);
    return *this;
}

TestSave &TestSave::Fleet(const std::array<std::uint8_t, 6> &ships)
{
    builder_.Fleet(ships);
    return *this;
}

QByteArray TestSave::bytes() const
{
    return AsByteArray(builder_.bytes());
}

QString TestSave::WriteTo(const QString &path) const
{
    testing_support::WriteFile(FsPath(path), builder_.bytes());
    return path;
}

TestSave StandardSave()
{
    return TestSave(testing_support::StandardSave());
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QList<int> Differences(const QByteArray &before, const QByteArray &after)
{
    QList<int> offsets;
    for (const std::size_t offset : testing_support::DiffOffsets(AsBytes(before), AsBytes(after)))
        offsets << int(offset);
    return offsets;
}
