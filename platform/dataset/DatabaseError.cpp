/*
 * Keeps an error's text both as UTF-8 for what() and as a QString for message(), and chooses its
 * language at the moment of raising.
 */
#include "DatabaseError.h"

#include <atomic>

namespace {
std::atomic<bool> g_arabic{false};

std::function<bool()> &languageSource()
{
    // A local static is built on first use, so callers running during static initialisation still
    // find it ready.
    static std::function<bool()> source;
    return source;
}
} // namespace

DatabaseError::DatabaseError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{}

QString DatabaseError::bilingual(const QString &english, const QString &arabic)
{
    // A missing Arabic text falls back to the English one.
    return arabicMessages() && !arabic.isEmpty() ? arabic : english;
}

void DatabaseError::setLanguageSource(std::function<bool()> arabic)
{
    languageSource() = std::move(arabic);
}

void DatabaseError::setArabicMessages(bool arabic)
{
    g_arabic.store(arabic);
}

bool DatabaseError::arabicMessages()
{
    return languageSource() ? languageSource()() : g_arabic.load();
}

void raiseDatabaseError(const QString &english, const QString &arabic)
{
    throw DatabaseError(DatabaseError::bilingual(english, arabic));
}
