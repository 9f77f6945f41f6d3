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
    m_request.body = m_buffer.mid(m_offset, m_request.contentLength);
    m_offset += m_request.contentLength;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 64 * 1024) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return Status::Request;
}

HttpRequest HttpRequestReader::take()
{
    m_state = State::Idle;
    HttpRequest r = std::move(m_request);
    m_request = HttpRequest();
    return r;
}

bool HttpRequestReader::parseHead(const QByteArray &head)
{
    m_request = HttpRequest();
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || first[0].isEmpty() || !first[1].startsWith('/'))
        return false;
    if (first[2] == "HTTP/1.0")
        m_request.http10 = true;
    else if (first[2] != "HTTP/1.1")
        return false;
    m_request.method = first[0];
    const qsizetype query = first[1].indexOf('?');
    m_request.path = query < 0 ? first[1] : first[1].left(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        m_request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray length = m_request.header("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        m_request.contentLength = length.toLongLong(&ok);
        if (!ok || m_request.contentLength < 0)
            return false;
    }
    m_request.chunked = !m_request.header("transfer-encoding").isEmpty();
    const QByteArray connection = m_request.header("connection").toLower();
    m_request.keepAlive = m_request.http10 ? connection.contains("keep-alive") : !connection.contains("close");
    m_request.expectContinue = m_request.header("expect").toLower() == "100-continue";
    return true;
}

namespace {

const char *reason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Error";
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
