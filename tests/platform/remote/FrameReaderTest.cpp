// Framing of TCP messages: whole messages come out however the bytes are cut
// and however they are read, and a bad length breaks the stream for good.
#include "platform/remote/FrameReader.h"

#include <QBuffer>
#include <QVector>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using namespace remote;

TEST(FrameReader, MessagesComeOutWhateverTheCuts)
{
    // The long one leaves more than a megabyte read in front of the next.
    const QByteArray messages[] = {"{\"a\":1}", QByteArray(70000, 'x'), QByteArray(1100 * 1024, 'y'), "{}"};
    QByteArray stream;
    for (const QByteArray &m : messages)
        stream += frameMessage(m);
    // The bytes handed over, read by the reader from a device, or read into
    // the room it gives (asked for more than comes) with the messages taken
    // as views.
    enum class Way { Handed, FromDevice, IntoRoom };
    for (const Way way : {Way::Handed, Way::FromDevice, Way::IntoRoom})
        for (int cut : {1, 3, 4, 5, 1000, int(stream.size())}) {
            FrameReader reader;
            QVector<QByteArray> got;
            for (qsizetype i = 0; i < stream.size(); i += cut) {
                const QByteArray piece = stream.mid(i, cut);
                if (way == Way::FromDevice) {
                    QBuffer device;
                    device.setData(piece);
                    device.open(QIODevice::ReadOnly);
                    ASSERT_EQ(reader.appendFrom(device), device.size()) << "cut " << cut;
                    EXPECT_EQ(device.bytesAvailable(), 0);
                } else if (way == Way::IntoRoom) {
                    char *room = reader.room(piece.size() + 17);
                    std::memcpy(room, piece.constData(), size_t(piece.size()));
                    reader.added(piece.size());
                } else {
                    reader.append(piece);
                }
                for (;;) {
                    const qint64 coming = reader.nextLength();
                    QByteArray m;
                    QByteArrayView view;
                    if (way == Way::IntoRoom ? reader.next(&view) != FrameReader::Status::Message
                                             : reader.next(&m) != FrameReader::Status::Message)
                        break;
                    if (way == Way::IntoRoom)
                        m = view.toByteArray();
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

// Messages taken as views leave the reader's room to the next message: an
// answer as long as the last is read where the last was, and giving the
// room back keeps the bytes not yet taken.
TEST(FrameReader, TheRoomOfAMessageTakenAsAViewServesTheNext)
{
    FrameReader reader;
    const auto readWhole = [&](const QByteArray &frame) {
        char *room = reader.room(frame.size());
        std::memcpy(room, frame.constData(), size_t(frame.size()));
        reader.added(frame.size());
        QByteArrayView view;
        EXPECT_EQ(reader.next(&view), FrameReader::Status::Message);
        return view;
    };
    const QByteArray first = QByteArray(200 * 1024, 'a');
    const QByteArray second = QByteArray(200 * 1024, 'b');
    const QByteArrayView one = readWhole(frameMessage(first));
    EXPECT_EQ(one, first);
    const char *firstAt = one.data();
    const QByteArrayView two = readWhole(frameMessage(second));
    EXPECT_EQ(two, second);
    EXPECT_EQ(two.data(), firstAt);

    const QByteArray frame = frameMessage("{\"b\":2}");
    reader.append(frame.left(5));
    reader.shrink(0); // bytes are waiting: nothing is given back
    reader.append(frame.mid(5));
    QByteArrayView three;
    ASSERT_EQ(reader.next(&three), FrameReader::Status::Message);
    EXPECT_EQ(three, "{\"b\":2}");
    reader.shrink(0);
    EXPECT_EQ(reader.buffered(), 0);
    EXPECT_EQ(readWhole(frameMessage("{}")), "{}");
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
