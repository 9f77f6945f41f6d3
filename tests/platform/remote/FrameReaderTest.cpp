// Framing of TCP messages: whole messages come out however the bytes are cut,
// and a bad length breaks the stream for good.
#include "platform/remote/FrameReader.h"

#include <QBuffer>
#include <QVector>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace remote;

TEST(FrameReader, MessagesComeOutWhateverTheCuts)
{
    // The long one leaves more than a megabyte read in front of the next.
    const QByteArray messages[] = {"{\"a\":1}", QByteArray(70000, 'x'), QByteArray(1100 * 1024, 'y'), "{}"};
    QByteArray stream;
    for (const QByteArray &m : messages)
        stream += frameMessage(m);
    // The bytes handed over, or read by the reader from a device.
    for (const bool fromDevice : {false, true})
        for (int cut : {1, 3, 4, 5, 1000, int(stream.size())}) {
            FrameReader reader;
            QVector<QByteArray> got;
            for (qsizetype i = 0; i < stream.size(); i += cut) {
                if (fromDevice) {
                    QBuffer device;
                    device.setData(stream.mid(i, cut));
                    device.open(QIODevice::ReadOnly);
                    ASSERT_EQ(reader.appendFrom(device), device.size()) << "cut " << cut;
                    EXPECT_EQ(device.bytesAvailable(), 0);
                } else {
                    reader.append(stream.mid(i, cut));
                }
                QByteArray m;
                for (;;) {
                    const qint64 coming = reader.nextLength();
                    if (reader.next(&m) != FrameReader::Status::Message)
                        break;
                    EXPECT_EQ(coming, m.size()) << "cut " << cut;
                    got.append(m);
                }
                EXPECT_EQ(reader.nextLength(), reader.buffered() < 4 ? -1 : messages[got.size()].size())
                    << "cut " << cut;
            }
            ASSERT_EQ(got.size(), 4) << "cut " << cut;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(got[k], messages[k]) << "cut " << cut;
            EXPECT_FALSE(reader.isBroken());
        }
}

TEST(FrameReader, BadLengthBreaksTheStream)
{
    struct Case
    {
        quint32 length;
        bool broken;
    };
    const Case cases[] = {{0, true}, {101, true}, {100, false}, {0xffffffffu, true}};
    for (const Case &c : cases) {
        FrameReader reader(100);
        QByteArray head(4, 0);
        qToBigEndian(c.length, head.data());
        reader.append(head);
        QByteArray m;
        const auto status = reader.next(&m);
        EXPECT_EQ(status == FrameReader::Status::Broken, c.broken) << c.length;
        if (c.broken) {
            reader.append(frameMessage("{}"));
            EXPECT_EQ(reader.next(&m), FrameReader::Status::Broken);
        }
    }
}

// A device that says it has bytes and then fails to read them.
class FailingDevice : public QIODevice
{
public:
    FailingDevice() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 10 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

TEST(FrameReader, AFailedReadAddsNothing)
{
    FrameReader reader;
    const QByteArray frame = frameMessage("{\"a\":1}");
    reader.append(frame.left(6));
    FailingDevice device;
    EXPECT_EQ(reader.appendFrom(device), -1);
    EXPECT_EQ(reader.buffered(), 6);
    reader.append(frame.mid(6));
    QByteArray m;
    ASSERT_EQ(reader.next(&m), FrameReader::Status::Message);
    EXPECT_EQ(m, "{\"a\":1}");
}
