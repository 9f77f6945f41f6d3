// The screen registry: every guarded screen of the client registers its key
// with an English and an Arabic title at start-up, in the order the program
// starts its units. A key may be registered more than once; each registration
// is an entry of its own and the first one gives the caption. The titles are
// only shown (rights grid, rights entries of a user without rights rows).
#pragma once

#include "common/SecurityTypes.h"

#include <QStringView>

class ScreenRegistry
{
public:
    // Appends one entry; duplicates and empty texts are kept as given.
    void addScreen(const QString &key, const QString &titleE, const QString &titleA);
    // Title of the first entry whose key equals `key` exactly (case counts):
    // the Arabic one when rightToLeft, else the English one; empty when none.
    QString caption(QStringView key, bool rightToLeft) const;
    const QList<TScreen_List> &entries() const { return m_entries; }
    qsizetype count() const { return m_entries.size(); }

private:
    QList<TScreen_List> m_entries;
};

// The client's one registry, filled during start-up and unchanged afterwards.
// The server links this unit but never fills it.
ScreenRegistry &ScreenList();
void AddScreen(const QString &key, const QString &titleE, const QString &titleA);
QString ScreenCaption(QStringView key, bool rightToLeft);
// The caption in the application's current language.
QString ScreenCaption(QStringView key);

// The client's registry of its own for a stretch of code (a test): while the
// scope lives, ScreenList() starts empty; when it goes, it holds again what it
// held before. Scopes nest.
class ScreenRegistryScope
{
public:
    ScreenRegistryScope();
    ~ScreenRegistryScope();
    ScreenRegistryScope(const ScreenRegistryScope &) = delete;
    ScreenRegistryScope &operator=(const ScreenRegistryScope &) = delete;

private:
    ScreenRegistry m_saved;
};
