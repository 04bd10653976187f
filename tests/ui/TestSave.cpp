#include "TestSave.h"

#include <QFile>

#include <iconv.h>

#include <random>
#include <stdexcept>

QByteArray Cp932(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no CP932 in iconv");
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char *in = utf8.data();
    char *to = out.data();
    std::size_t inLeft = static_cast<std::size_t>(utf8.size());
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error("not encodable in CP932");
    out.resize(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

TestSave::TestSave(std::uint32_t seed, int size) : bytes_(size, '\0')
{
    std::mt19937 random(seed);
    for (char &byte : bytes_)
        byte = static_cast<char>(random() & 0xFF);
    for (int i = 0; i < 102 && WarlordAt(i) + 14 < size; ++i)
        bytes_[WarlordAt(i) + 14] = char(200);
    for (int i = 0; i < 84 && StrongholdAt(i) + 161 < size; ++i)
        bytes_[StrongholdAt(i) + 161] = char(200);
}

TestSave &TestSave::PutName(int offset, int width, const QByteArray &cp932)
{
    for (int i = 0; i < width; ++i)
        bytes_[offset + i] = i < cp932.size() ? cp932[i] : '\0';
    return *this;
}

TestSave &TestSave::Put(int index, const Warlord &warlord)
{
    const int at = WarlordAt(index);
    PutName(at, 14, Cp932(warlord.name));
    bytes_[at + 14] = char(warlord.faction);
    const int offsets[] = {15, 19, 20, 21};
    for (int i = 0; i < 4; ++i)
        bytes_[at + offsets[i]] = char(warlord.values[std::size_t(i)]);
    return *this;
}

TestSave &TestSave::Put(int index, const Stronghold &stronghold)
{
    const int at = StrongholdAt(index);
    PutName(at, 8, Cp932(stronghold.name));
    bytes_[at + 161] = char(stronghold.faction);
    for (int i = 0; i < 7; ++i)
        bytes_[at + 163 + i] = char(stronghold.values[std::size_t(i)]);
    for (int i = 0; i < 3; ++i)
        bytes_[at + 170 + i] = char(stronghold.copies[std::size_t(i)]);
    return *this;
}

TestSave &TestSave::Treasury(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes_[TreasuryAt + i] = char((bits >> (8 * i)) & 0xFF);
    return *this;
}

TestSave &TestSave::Fleet(const std::array<std::uint8_t, 6> &ships)
{
    for (int i = 0; i < 6; ++i)
        bytes_[FleetAt + i] = char(ships[std::size_t(i)]);
    return *this;
}

QString TestSave::WriteTo(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes_) != bytes_.size())
        throw std::runtime_error("cannot write the test save");
    return path;
}

TestSave StandardSave()
{
    TestSave save(7);
    save.Put(0, Warlord{QStringLiteral("髙山一郎"), 7, {80, 50, 20, 5}})
        .Put(1, Warlord{QStringLiteral("仮名次郎"), 8, {30, 10, 0, 1}})
        .Put(3, Warlord{QStringLiteral("ながいなまえだ"), 7, {255, 255, 255, 255}}) // 14 bytes
        .Put(5, Warlord{QString(), 7, {1, 2, 3, 4}})
        .Put(7, Warlord{QStringLiteral("無所属甲"), 0, {9, 9, 9, 9}})
        .Put(9, Warlord{QStringLiteral("範囲外"), 23, {9, 9, 9, 9}})
        .Put(101, Warlord{QStringLiteral("最後尾"), 7, {11, 12, 13, 14}});
    save.PutName(WarlordAt(5), 14, QByteArray("\0\x8C\xF5junk", 8)); // NUL first, then bytes
    save.Put(0, Stronghold{QStringLiteral("霧ヶ谷城"),
                           7,
                           {40, 30, 20, 50, 60, 255, 70},
                           {41, 31, 51}}) // 8 bytes; second copies differ
        .Put(2, Stronghold{QStringLiteral("砂丘砦"), 7, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 4}})
        .Put(4, Stronghold{QStringLiteral("湖畔城"), 8, {9, 9, 9, 9, 9, 9, 9}, {9, 9, 9}})
        .Put(61, Stronghold{QStringLiteral("端の城"), 7, {8, 8, 8, 8, 8, 8, 8}, {8, 8, 8}});
    save.bytes()[StrongholdAt(62) + 161] = 7; // slots from 62 on are no strongholds
    save.Treasury(123456).Fleet({1, 2, 3, 4, 5, 6});
    return save;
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
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            offsets << i;
    return offsets;
}
