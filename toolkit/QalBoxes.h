// The plain system boxes through which the Qal classes and the Zep helpers
// report: the caption and the reading order follow the message, so a text
// holding Arabic letters (Qal::HasArabicLetters) gets an Arabic caption and
// right-to-left reading.
#pragma once

#include <QString>

class QObject;

void QalErrorBox(const QString &text);
[[noreturn]] void QalErrorAbort(const QString &text);
// Yes/No question; true on Yes.
bool QalAlertYesNo(const QString &text, bool defaultYes);

// As QalErrorBox, but system-modal; afterwards the focus moves to `focus`.
void ZepErrorBox(const QString &text, QObject *focus = nullptr);
// Moves the focus to `focus` and raises an ordinary error with the text,
// which the guard around the running slot shows in an error box.
[[noreturn]] void ZepRaiseError(const QString &text, QObject *focus = nullptr);
