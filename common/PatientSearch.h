// The parts of a patient search built from what the user typed in the name,
// family, phone and file number boxes. Typed text enters the condition only
// as a quoted LIKE pattern in which "%", "_" and "[" match themselves and a
// typed "*" stands for any run of characters; a file number enters only as a
// parsed whole number. Each builder answers an empty text when its box adds
// nothing, so callers join the parts with AppendCondition.
#pragma once

#include <QString>
#include <QStringView>

// Names that begin with `name` and end with `family` (either may be blank):
// "<prefix>Cust_name Like '<name>%<family>'" in a right-to-left interface,
// "<prefix>Cust_name_e Like ..." in a left-to-right one. With a blank family
// the pattern is "<name>%" (names beginning with it); empty when both are blank.
QString PatientNameCondition(QStringView name, QStringView family, bool rightToLeft, const QString &prefix = QString());

// "Phone Like '%<phone>%'" (phones containing the text) or, with
// contains false, "Phone Like '<phone>'" (the phone itself unless the user
// typed "*"); empty for a blank text.
QString PhoneCondition(QStringView phone, bool contains);

// "<column>=<n>" for a typed whole number above 0; empty for 0, a negative
// number, text or a blank box.
QString FileNumberCondition(QStringView text, const QString &column);
