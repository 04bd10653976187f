/*
 * Builds save files for the tests: names are encoded in CP932, all values go into one builder_,
 * and the result comes out as bytes or as a file. The setters return the save itself, so calls can
 * be chained, and bytes() and WriteTo() give whatever the builder holds at that moment.
 * StandardSave() puts together a fixed save with edge cases, and ReadAll() and Differences() let a
 * test compare files byte by byte.
 */
#include "TestSave.h"

#include <QFile>

#include <iconv.h>

#include <stdexcept>

// Converts through UTF-8 with iconv and throws if a character has no place in CP932.
QByteArray Cp932(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open failed
        throw std::runtime_error("no CP932 in iconv");
    // Room enough, as CP932 needs at most two bytes a character. Four kanji are 12 bytes of UTF-8,
    // so 28 are reserved; 20 stay unused and the result is cut to 8.
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char *in = utf8.data();
    char *to = out.data();
    std::size_t inLeft = static_cast<std::size_t>(utf8.size());
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    // Closed before the check, so that the throw does not leak the descriptor.
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error("not encodable in CP932");
    out.resize(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

namespace {

testing_support::Bytes AsBytes(const QByteArray &bytes)
{
    return testing_support::Bytes(bytes.begin(), bytes.end());
}

} // namespace

TestSave::TestSave(std::uint32_t seed, int size) : builder_(seed, std::size_t(size)) {}

TestSave &TestSave::PutName(int offset, int width, const QByteArray &cp932)
{
    builder_.Name(std::size_t(offset), std::size_t(width), AsBytes(cp932));
    return *this;
}

TestSave &TestSave::Put(int index, const Warlord &warlord)
{
    const auto i = std::size_t(index);
    builder_.Warlord(i, warlord.faction).WarlordValues(i, warlord.values);
    return PutName(WarlordAt(index), 14, Cp932(warlord.name));
}

TestSave &TestSave::Put(int index, const Stronghold &stronghold)
{
    const auto i = std::size_t(index);
    builder_.Stronghold(i, stronghold.faction)
        .StrongholdValues(i, stronghold.values, stronghold.copies);
    return PutName(StrongholdAt(index), 8, Cp932(stronghold.name));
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

// A deep copy: later changes to the builder do not reach it.
QByteArray TestSave::bytes() const
{
    const testing_support::Bytes &all = builder_.bytes();
    return QByteArray(reinterpret_cast<const char *>(all.data()), qsizetype(all.size()));
}

QString TestSave::WriteTo(const QString &path) const
{
    const QByteArray all = bytes();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(all) != all.size())
        throw std::runtime_error("cannot write the test save");
    return path;
}

TestSave StandardSave()
{
    TestSave save(7);
    // The slots used leave gaps, so a row's position in a list is not its record index.
    save.Put(0, Warlord{QStringLiteral("髙山一郎"), 7, {80, 50, 20, 5}})
        .Put(1, Warlord{QStringLiteral("仮名次郎"), 8, {30, 10, 0, 1}})
        .Put(3, Warlord{QStringLiteral("ながいなまえだ"), 7, {255, 255, 255, 255}}) // 14 bytes
        .Put(5, Warlord{QString(), 7, {1, 2, 3, 4}})
        .Put(7, Warlord{QStringLiteral("無所属甲"), 0, {9, 9, 9, 9}})
        .Put(9, Warlord{QStringLiteral("範囲外"), 23, {9, 9, 9, 9}})
        .Put(101, Warlord{QStringLiteral("最後尾"), 7, {11, 12, 13, 14}});
    // Must follow the Put() of slot 5, which writes the same name field. The length is given
    // because the text starts with NUL; 8 counts the literal's closing NUL too.
    save.PutName(WarlordAt(5), 14, QByteArray("\0\x8C\xF5junk", 8)); // NUL first, then bytes
    // The copies 41, 31 and 51 stand against the first, second and fourth values, 40, 30 and 50;
    // in slot 2 they are equal.
    save.Put(0, Stronghold{QStringLiteral("霧ヶ谷城"),
                           7,
                           {40, 30, 20, 50, 60, 255, 70},
                           {41, 31, 51}}) // 8 bytes; second copies differ
        .Put(2, Stronghold{QStringLiteral("砂丘砦"), 7, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 4}})
        .Put(4, Stronghold{QStringLiteral("湖畔城"), 8, {9, 9, 9, 9, 9, 9, 9}, {9, 9, 9}})
        .Put(61, Stronghold{QStringLiteral("端の城"), 7, {8, 8, 8, 8, 8, 8, 8}, {8, 8, 8}});
    // Only the faction is set, to 7 as in slot 61, so a reader running one slot too far would pick
    // it up.
    save.builder().Stronghold(62, 7); // slots from 62 on are no strongholds
    save.Treasury(123456).Fleet({1, 2, 3, 4, 5, 6});
    return save;
}

// A file that cannot be opened reads like an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Compares only the common length, so a caller that cares about a longer tail must compare the
// sizes itself.
QList<int> Differences(const QByteArray &before, const QByteArray &after)
{
    QList<int> offsets;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            offsets << i;
    return offsets;
}
