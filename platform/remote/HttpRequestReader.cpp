#include "HttpRequestReader.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace remote {

QByteArray HttpRequest::header(const QByteArray &lowerName) const
{
    for (const auto &h : headers) {
        if (h.first == lowerName)
            return h.second;
    }
    return QByteArray();
}

HttpRequestReader::Status HttpRequestReader::next()
{
    if (m_state == State::Idle) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n", m_offset);
        // A line of the head ended by a bare LF (or a CR not followed by LF)
        // frames the head otherwise than CR LF would: refused as soon as it
        // is seen, not waited on until the head's limit or the idle time.
        if (bareLineEnd(end < 0 ? m_buffer.size() : end)) {
            m_status = 400;
            return Status::Broken;
        }
        if (end < 0) {
            if (buffered() > MaxHeadBytes) {
                m_status = 431;
                return Status::Broken;
            }
            return Status::NeedMore;
        }
        if (end - m_offset > MaxHeadBytes) {
            m_status = 431;
            return Status::Broken;
        }
        const QByteArray head = m_buffer.mid(m_offset, end - m_offset);
        m_offset = end + 4;
        if (!parseHead(head)) {
            m_status = 400;
            return Status::Broken;
        }
        m_state = State::HeadRead;
        return Status::Head;
    }
    if (m_state == State::HeadRead)
        return Status::Head;
    if (buffered() < m_request.contentLength) {
        m_buffer.reserve(m_offset + m_request.contentLength); // a large body grows its buffer once
        return Status::NeedMore;
    }
    const qsizetype end = m_offset + m_request.contentLength;
    if (end == m_buffer.size() && m_request.contentLength > 64 * 1024) {
        // A large body last in the buffer takes the buffer, uncopied.
        m_request.body = std::move(m_buffer);
        m_request.body.remove(0, m_offset);
        m_buffer = QByteArray();
        m_offset = 0;
        m_scanned = 0;
        return Status::Request;
    }
    m_request.body = m_buffer.mid(m_offset, m_request.contentLength);
    m_offset = end;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
        m_scanned = 0;
    } else if (m_offset > 64 * 1024) {
        // What follows is copied out, so that a large body's room goes.
        m_buffer = m_buffer.mid(m_offset);
        m_offset = 0;
        m_scanned = 0;
    }
    return Status::Request;
}

bool HttpRequestReader::bareLineEnd(qsizetype headEnd)
{
    // Each byte of the head is looked at once, however it arrives.
    qsizetype i = qMax(m_offset, m_scanned);
    for (; i < headEnd; ++i) {
        const char c = m_buffer.at(i);
        if (c == '\n' && (i == m_offset || m_buffer.at(i - 1) != '\r'))
            return true;
        if (c == '\r' && i + 1 < m_buffer.size() && m_buffer.at(i + 1) != '\n')
            return true;
    }
    // A CR last in the buffer is judged when its next byte comes.
    m_scanned =
        headEnd > m_offset && m_buffer.at(headEnd - 1) == '\r' && headEnd == m_buffer.size() ? headEnd - 1 : headEnd;
    return false;
}

HttpRequest HttpRequestReader::take()
{
    m_state = State::Idle;
    HttpRequest r = std::move(m_request);
    m_request = HttpRequest();
    return r;
}

namespace {

bool isDigits(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

bool HttpRequestReader::parseHead(const QByteArray &head)
{
    m_request = HttpRequest();
    // Lines end with CR LF (the last one's went with the blank line); a lone
    // CR or LF, a line folded onto the one before or blanks before a colon
    // may be read otherwise by a proxy in front, so none is taken.
    QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray &line = lines[i];
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return false;
            line.chop(1);
        }
        if (line.contains('\r'))
            return false;
    }
    const QList<QByteArray> first = lines.value(0).split(' ');
    if (first.size() != 3 || first[0].isEmpty() || !first[1].startsWith('/'))
        return false;
    if (first[2] == "HTTP/1.0")
        m_request.http10 = true;
    else if (first[2] != "HTTP/1.1")
        return false;
    m_request.method = first[0];
    const qsizetype query = first[1].indexOf('?');
    m_request.path = query < 0 ? first[1] : first[1].left(query);
    int lengths = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty() || line.startsWith(' ') || line.startsWith('\t'))
            return false;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon);
        if (name.contains(' ') || name.contains('\t'))
            return false;
        m_request.headers.append({name.toLower(), line.mid(colon + 1).trimmed()});
        if (m_request.headers.last().first == "content-length")
            ++lengths;
    }
    // One Content-Length, digits alone, and never beside a Transfer-Encoding:
    // a request framed two ways could be read as two by whatever stands in
    // front of the server.
    const bool transferEncoding = !m_request.header("transfer-encoding").isEmpty();
    if (lengths > 1 || (lengths == 1 && transferEncoding))
        return false;
    if (lengths == 1) {
        const QByteArray length = m_request.header("content-length");
        if (!isDigits(length))
            return false;
        m_request.contentLength = length.toLongLong();
    }
    m_request.chunked = transferEncoding;
    const QByteArray connection = m_request.header("connection").toLower();
    m_request.keepAlive = m_request.http10 ? connection.contains("keep-alive") : !connection.contains("close");
    m_request.expectContinue = m_request.header("expect").toLower() == "100-continue";
    return true;
}

namespace {

const char *reason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

QByteArray httpAnswerHead(int status, qsizetype contentLength, bool close,
                          const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &h : headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

QByteArray httpErrorAnswer(int status, const QString &error, bool close)
{
    QJsonObject o;
    o.insert(QLatin1String("ok"), false);
    o.insert(QLatin1String("error"), error);
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return httpAnswerHead(status, body.size(), close, {{"Content-Type", "application/json"}}) + body;
}

} // namespace remote
