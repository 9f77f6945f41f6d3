// The reservation notice's text and address.
#include "client/billing/ReservationSms.h"

#include "common/ClientDates.h"
#include "common/SetupData.h"

namespace {

// "+", "." and brackets are not in the list, so they stay part of a number.
bool isSeparator(QChar c)
{
    return c == u' ' || c == u',' || c == u'-' || c == u';' || c == u'_';
}

// Percent-encoding leaves plain ASCII, so reading the bytes back as Latin-1 loses nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Of fixed length, so the log does not show how long the password is.
const QString passwordMask = QStringLiteral("*****");

// Builds the query for the opened address and for the logged one alike, so the two cannot drift
// apart: they differ in the password's value alone. The pairs go out in the order of the array.
QString query(const SmsSettings &s, bool masked, const QString &mobile, const QString &message)
{
    const std::pair<const char *, QString> parts[] = {
        {"username", s.userName}, {"password", s.password}, {"language", QString::number(s.lang)},
        {"sender", s.sender},     {"mobile", mobile},       {"message", message},
    };
    QString q;
    for (const auto &[name, value] : parts) {
        if (!q.isEmpty())
            q += u'&';
        const bool mask = masked && QLatin1String(name) == QLatin1String("password");
        q += QLatin1String(name) + u'=' + (mask ? passwordMask : encoded(value));
    }
    return q;
}

// The gateway's root: a domain given with its scheme keeps it (a gateway
// that speaks HTTPS), a bare one is reached over plain HTTP.
QString gatewayRoot(const QString &domain)
{
    QString root = domain.trimmed();
    // The path put after the root starts with its own slash, so "host//" is cut to "host" first.
    while (root.endsWith(u'/'))
        root.chop(1);
    if (root.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || root.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return root;
    return QStringLiteral("http://") + root;
}

QString address(const SmsSettings &s, bool masked, const QString &mobile, const QString &message)
{
    return gatewayRoot(s.domain) + QStringLiteral("/api/send.aspx?") + query(s, masked, mobile, message);
}

} // namespace

// Copies the values out of the setup, so a later change there does not reach these settings; they
// have to be taken anew for the next notice.
SmsSettings SmsSettings::From(const TAppSetupDataRec &d)
{
    SmsSettings s;
    s.allow = d.SMSAllow;
    s.sendHeader = d.SMSSendHeader;
    s.sendPatient = d.SMSSendPatient;
    s.sendDoctor = d.SMSSendDoctor;
    s.sendClinic = d.SMSSendClinic;
    s.sendReservations = d.SMSSendReservations;
    s.sendFooter = d.SMSSendFooter;
    s.uniFormat = d.smsUniFormat;
    s.header = d.SMSHeaderStr;
    s.footer = d.SMSfooterStr;
    s.domain = d.SMSDomainName;
    s.userName = d.SMSUserName;
    s.password = d.SMSPassword;
    s.lang = d.SMSLang;
    s.sender = d.FirmInfo.FirmName;
    return s;
}

namespace ReservationSms {

QString ToUnicodeEscapes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 128)
            out += c;
        else
            out += QStringLiteral("\\u") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// "123-456" gives "123". Just one leading separator is dropped, so "--55" gives an empty token,
// and Compose then makes no notice.
QString MobileToken(const QString &phone)
{
    QString text = phone.trimmed();
    if (!text.isEmpty() && isSeparator(text.front()))
        text.remove(0, 1);
    qsizetype end = 0;
    while (end < text.size() && !isSeparator(text.at(end)))
        ++end;
    return text.left(end);
}

// Joins the parts switched on in the settings, in a fixed order. Those after the header bring
// their own leading "-", so a message without a header starts with one.
QString Message(const SmsSettings &s, const SmsReservation &r)
{
    const bool english = s.lang == 1;
    QString message;
    if (s.sendHeader)
        message = s.header;
    if (s.sendPatient)
        message += english ? QStringLiteral("-Patient ") + r.patientE : QStringLiteral("-المريض ") + r.patientA;
    if (s.sendDoctor)
        message += english ? QStringLiteral("-Doctor ") + r.doctorE : QStringLiteral("-الطبيب _") + r.doctorA;
    // Without a duty at that time the clinic part names clinic "0".
    if (s.sendClinic)
        message += (english ? QStringLiteral("-Clinic ") : QStringLiteral("-العياده "))
                   + (r.dutyClinic > 0 ? r.dutyClinicName : QStringLiteral("0"));
    if (s.sendReservations)
        message += (english ? QStringLiteral("-Reservation ") : QStringLiteral("-الحجز ")) + IntDateToDashText(r.day)
                   + u' ' + r.timeText;
    if (s.sendFooter)
        message += u'-' + s.footer;
    // Escaping comes last so that it covers the header, the names and the footer together. The
    // backslashes are percent-encoded later with the rest of the message.
    if (s.uniFormat)
        message = ToUnicodeEscapes(message);
    return message;
}

// The values are encoded already, so strict parsing takes the text as it stands and does not try
// to repair percent signs. A domain that makes no valid address gives an invalid QUrl.
QUrl SendAddress(const SmsSettings &s, const QString &mobile, const QString &message)
{
    return QUrl(address(s, false, mobile, message), QUrl::StrictMode);
}

QString LogLine(const SmsSettings &s, const QString &mobile, const QString &message)
{
    return address(s, true, mobile, message);
}

std::optional<Notice> Compose(const SmsSettings &s, const SmsReservation &r)
{
    if (!s.allow || r.phone.trimmed().isEmpty())
        return std::nullopt;
    const QString mobile = MobileToken(r.phone);
    // A phone of separators alone, such as "-", passes the blank test above but holds no number,
    // so the token is tested too.
    if (mobile.isEmpty())
        return std::nullopt;
    const QString message = Message(s, r);
    return Notice{SendAddress(s, mobile, message), LogLine(s, mobile, message)};
}

} // namespace ReservationSms
