// A zip archive built in memory: named entries, deflated (or stored when
// deflating does not make them smaller), with the central directory the
// format asks for. Enough for the office formats, whose files are zips of XML
// parts; no encryption, no archives over 4 GB.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class ZipWriter
{
public:
    // Adds an entry; `name` uses "/" between folders and must be unique.
    void add(const QString &name, const QByteArray &data);
    // The whole archive.
    QByteArray archive() const;

    // The CRC-32 of the zip format (the one of PNG and gzip too).
    static quint32 crc32(const QByteArray &data);

private:
    struct Entry
    {
        QByteArray name;
        quint32 crc = 0;
        quint32 size = 0;
        QByteArray stored; // deflated or as given
        bool deflated = false;
    };
    std::vector<Entry> m_entries;
};
