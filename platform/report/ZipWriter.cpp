#include "ZipWriter.h"

#include <QtEndian>
#include <array>

namespace {

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Raw deflate data: Qt's compressor writes a zlib stream (a size of four
// bytes, a header of two, the deflate data, an Adler-32 of four) and the zip
// entry wants only the deflate data.
QByteArray deflated(const QByteArray &data)
{
    const QByteArray z = qCompress(data, 9);
    if (z.size() < 4 + 2 + 4)
        return {};
    return z.mid(6, z.size() - 6 - 4);
}

void put16(QByteArray &out, quint32 v)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(v), b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

// 1 January 1980, the earliest time the format can hold; a fixed time keeps
// two exports of one report byte for byte equal.
constexpr quint32 DosTime = 0;
constexpr quint32 DosDate = (0u << 9) | (1u << 5) | 1u;

} // namespace

quint32 ZipWriter::crc32(const QByteArray &data)
{
    const auto &t = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = t[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void ZipWriter::add(const QString &name, const QByteArray &data)
{
    Entry e;
    e.name = name.toUtf8();
    e.crc = crc32(data);
    e.size = quint32(data.size());
    const QByteArray packed = deflated(data);
    e.deflated = !packed.isEmpty() && packed.size() < data.size();
    e.stored = e.deflated ? packed : data;
    m_entries.push_back(std::move(e));
}

QByteArray ZipWriter::archive() const
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &e : m_entries) {
        const quint32 offset = quint32(out.size());
        const quint32 method = e.deflated ? 8 : 0;
        const quint32 flags = 1u << 11; // names are UTF-8
        // The fields the local header and the directory entry share.
        const auto entryFields = [&](QByteArray &to) {
            put16(to, 20); // version needed
            put16(to, flags);
            put16(to, method);
            put16(to, DosTime);
            put16(to, DosDate);
            put32(to, e.crc);
            put32(to, quint32(e.stored.size()));
            put32(to, e.size);
            put16(to, quint32(e.name.size()));
        };
        put32(out, 0x04034b50);
        entryFields(out);
        put16(out, 0); // extra
        out += e.name;
        out += e.stored;

        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        entryFields(directory);
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += e.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(m_entries.size()));
    put16(out, quint32(m_entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}
