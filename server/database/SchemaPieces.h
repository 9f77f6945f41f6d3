// The statements of the table script one by one, found by the table they make
// or fill: its Create Table, its Create Index statements and its seed rows.
// The upgrade chain creates missing tables with the same layouts.
#pragma once

#include <QString>
#include <QStringList>

class SchemaPieces
{
public:
    // Reads the server's own table script (comments removed).
    SchemaPieces();
    explicit SchemaPieces(const QString &script);

    // "" when the script has no such table (names compared without case).
    QString createTable(const QString &table) const;
    QStringList createIndexes(const QString &table) const;
    QStringList inserts(const QString &table) const;
    // The Create Table and Create Index statements of these tables, in this
    // order, as one batch; "" when the script lacks one of them.
    QString tablesBatch(const QStringList &tables) const;

private:
    QStringList m_statements;
};
