// The laboratory transactions screen's decisions without a window: which
// keys its boxes take, the patient's name it shows, a new transaction's
// first values and the numbered messages of the form.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

namespace TeethTransactionRules {

// The typed-key filters: Cost takes digits and "."; Trans Time digits and
// ":"; Trans date digits, "-" and "/". Backspace and keys that type nothing
// (moves, function keys) pass everywhere.
enum class KeyFilter { Cost, Time, Date };
bool KeyAccepted(KeyFilter filter, const QString &typed);

// The patient's name in the interface language: the Arabic one right to
// left, else the English one, or the Arabic one when there is no English.
QString PatientName(const QString &nameA, const QString &nameE, bool rightToLeft);

// A new transaction's date (Gregorian Integer date) and time (HHMM).
int NewTransactionDate(const QDateTime &now);
int NewTransactionTime(const QDateTime &now);

// The form's numbered messages. 1-5 are the save's missing items, the
// service's texts (domain/diagnostics/DiagnosticsRefusal.h).
enum Message {
    MsgToothMissing = 1,
    MsgPatientMissing = 2,
    MsgLabMissing = 3,
    MsgDoctorMissing = 4,
    MsgTechnicianMissing = 5,
    MsgDeleteQuestion = 6,
    MsgCloseQuestion = 7,
};

// The screen's queries: the laboratory, doctor, technician and tooth lists,
// every transaction, and the criteria of a patient's and a tooth's row.
QString LabsSql();
QString DoctorsSql();
QString TechniciansSql();
QString TeethSql();
QString TransactionsSql();
QString PatientCriteria(qint64 custId);
QString ToothCriteria(int tooth);

} // namespace TeethTransactionRules
