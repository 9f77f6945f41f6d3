// The failure raised by fields and client datasets: a value that does not fit
// its field, an operation in the wrong state, a provider that refused the
// changes. Its text follows the process-wide message language, so a screen
// shows it as it is.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0);

    QString message() const { return m_message; }
    // The server's error code for a refused change; 0 for the dataset's own errors.
    int code() const { return m_code; }

    // Picks the English or the Arabic text by the message language.
    static QString bilingual(const QString &english, const QString &arabic);
    static void setArabicMessages(bool arabic);
    // The interface language as the widget layer knows it; once installed
    // it decides instead of setArabicMessages, so the messages follow every
    // switch of the interface language.
    static void setLanguageSource(std::function<bool()> arabic);
    static bool arabicMessages();

private:
    QString m_message;
    int m_code = 0;
};

// Raises DatabaseError with the text in the message language.
[[noreturn]] void raiseDatabaseError(const QString &english, const QString &arabic = QString());
