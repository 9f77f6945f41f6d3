// Report 423b, the reservations, without a window: what the dialog's date
// and time edits hold, the filter of its inputs, its SQL text, and the keys
// its time edits take.
#pragma once

#include "platform/base/Currency.h"

#include <QChar>
#include <QString>
#include <optional>

namespace Rep423b {

// A time typed into a time edit: nullopt for an empty edit, the Integer
// time (hour * 100 + minute) of "h:mm" with an hour up to 23 and minutes up
// to 59; -1 for anything else (the edit is then refused).
std::optional<int> TypedTime(const QString &text);

struct Inputs
{
    std::optional<int> firstDate; // none for an empty edit
    std::optional<int> lastDate;
    std::optional<int> firstTime;
    std::optional<int> lastTime;
    QString doctorCode; // blank: any doctor
    Currency patient; // 0: any patient
};

// The conditions of the filled inputs, " And " between them: both dates
// "Reservations.Trans_date Between first And last", the first alone
// "Reservations.Trans_date = first", the last alone "Reservations.Trans_date
// <= last"; the same three shapes on Reservations.Trans_time; the doctor's
// "Reservations.Doctor_id = code"; a patient other than 0
// "Reservations.Cust_id = number". Empty when nothing is filled.
QString Filter(const Inputs &inputs);
// The reservations of the filter with their doctor, patient, file type and
// status names, by the real day each booking names and its time.
QString Sql(const QString &filter);

// What a key typed into a time edit holding `text` puts there: a digit
// itself, ":" or "." as ":" unless the edit holds a ":" already; nullopt
// (the key is dropped) for anything else, backspace included.
std::optional<QChar> TimeKey(const QString &text, QChar key);

} // namespace Rep423b
