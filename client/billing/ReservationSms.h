// The SMS notice of a saved reservation without a window: the settings it
// follows, the patient's mobile number taken from the phone text, the
// message, and the gateway's send address. Every value of the address is
// percent-encoded as UTF-8, so "&", "+", "#" and Arabic text arrive as
// typed; the line written to the log masks the password.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

struct TAppSetupDataRec;

struct SmsSettings
{
    bool allow = false;
    bool sendHeader = false, sendPatient = false, sendDoctor = true, sendClinic = true, sendReservations = true,
         sendFooter = false, uniFormat = false;
    QString header, footer;
    QString domain, userName, password;
    int lang = 1; // 1: English words and names; any other: Arabic
    QString sender; // the centre's name

    static SmsSettings From(const TAppSetupDataRec &setup);
};

// What the notice says of one reservation.
struct SmsReservation
{
    QString phone;
    QString patientA, patientE;
    QString doctorA, doctorE;
    // The clinic of the doctor's duty covering the reservation's day and
    // time, 0 when no duty covers it, and that clinic's name in the notice's
    // language (SMSLang 1 English, else Arabic).
    int dutyClinic = 0;
    QString dutyClinicName;
    int day = 0; // the reservation's day
    QString timeText;
};

namespace ReservationSms {

// "\u" and four or more lower-case hexadecimal digits for every UTF-16 unit
// from 128 up; smaller units stay.
QString ToUnicodeEscapes(const QString &text);
// The first number of a phone text: trimmed, one leading separator (blank
// , - ; _) dropped, up to the next separator. Empty when there is none.
QString MobileToken(const QString &phone);
QString Message(const SmsSettings &settings, const SmsReservation &reservation);
// "http://" domain "/api/send.aspx?username=...&message=..." with every
// value encoded; a domain given as "https://..." (or "http://...") keeps
// its own scheme.
QUrl SendAddress(const SmsSettings &settings, const QString &mobile, const QString &message);
// The address as the log keeps it: the password's value replaced by "*****".
QString LogLine(const SmsSettings &settings, const QString &mobile, const QString &message);
struct Notice
{
    QUrl address;
    QString logLine;
};
// The address to open for the reservation and its log line; none when
// notices are off, or the phone holds no number.
std::optional<Notice> Compose(const SmsSettings &settings, const SmsReservation &reservation);

} // namespace ReservationSms
