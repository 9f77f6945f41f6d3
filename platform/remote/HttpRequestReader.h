// The HTTP side of the server's wire: reads HTTP/1.1 requests as their bytes
// arrive (the request line and headers first, then a body of the length the
// headers give) and writes the answers. It knows just what the protocol
// needs: POST with a Content-Length, kept-alive connections, "Expect:
// 100-continue"; a head above MaxHeadBytes, a body sent in chunks and a
// malformed head are refused, and the connection is closed after the
// refusal. A head that could be framed two ways is malformed: two
// Content-Length headers (equal or not), a Content-Length beside a
// Transfer-Encoding, a length that is not digits alone, a line folded onto
// the one before, a line not ended by CR LF, blanks before a header's colon.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace remote {

struct HttpRequest
{
    QByteArray method;
    QByteArray path; // without a query
    bool http10 = false;
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    qint64 contentLength = -1;
    bool keepAlive = true;
    bool expectContinue = false;
    bool chunked = false;
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const;
};

class HttpRequestReader
{
public:
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;

    enum class Status {
        NeedMore, // nothing whole yet
        Head, // the head is whole (see request()); call bodyAllowed() or refuse
        Request, // the body is whole too: request() holds it all
        Broken, // the head is malformed or too large (status() says which)
    };

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // Bytes read and not yet taken by a request.
    qsizetype buffered() const { return m_buffer.size() - m_offset; }
    // True while a request has begun and is not whole.
    bool inRequest() const { return m_state != State::Idle || buffered() > 0; }

    Status next();
    // The head's verdict is given: read its body now.
    void bodyAllowed() { m_state = State::Body; }
    const HttpRequest &request() const { return m_request; }
    // Takes the whole request out; the reader waits for the next head.
    HttpRequest take();
    // The HTTP status of a Broken head (400 or 431).
    int status() const { return m_status; }

private:
    enum class State { Idle, HeadRead, Body };
    bool parseHead(const QByteArray &head);
    // Whether the head's bytes before `headEnd` hold a line end other than CR LF.
    bool bareLineEnd(qsizetype headEnd);

    QByteArray m_buffer;
    qsizetype m_offset = 0;
    qsizetype m_scanned = 0; // where the search for a bare line end goes on
    State m_state = State::Idle;
    HttpRequest m_request;
    int m_status = 400;
};

// A whole answer's head: status line, the headers given and Content-Length;
// "Connection: close" when the connection ends after it.
QByteArray httpAnswerHead(int status, qsizetype contentLength, bool close,
                          const QList<std::pair<QByteArray, QByteArray>> &headers = {});
// A JSON error answer {"ok": false, "error": text}, head and body.
QByteArray httpErrorAnswer(int status, const QString &error, bool close);

} // namespace remote
