// The one rule on writes that SQL a client sent makes (a provider's save,
// Exec, DeleteRecord, DocDelete, anything else a client's text reaches),
// judged for each table a statement touches while SQLite prepares it:
// - an insert, update or delete of a table of the database needs the Add,
//   Edit or Delete right on one of the screen keys that save the table
//   (TableWriters); an insert or update that replaces rows (REPLACE INTO,
//   INSERT OR REPLACE, UPDATE OR REPLACE, after a WITH clause or not)
//   deletes the stored row it meets, so it needs the Delete right as well,
//   and is refused to everyone on the tables whose rows only a server method
//   deletes; an upsert's DO UPDATE is an update (the Edit right); the money, claim and session tables, the e-claims
//   staging, the money columns of Customers and the fixed lists take no
//   generic write from anyone, the administrator included; the rows of
//   Settings and GridSettings are judged one by one (RowWriteGuard);
// - the tables of the database are not dropped, altered or re-indexed, and
//   no temporary object takes a table's name (it would stand in for the
//   table in the server's own statements);
// - temporary tables are the session's own; anything else outside the
//   schema needs the right to edit users.
// The server's own methods (and the security methods) are not judged by it.
#pragma once

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <functional>

namespace WriteRule {

// Whether the user holds `action` ("Add", "Edit", "Delete") on a screen key.
using RightCheck = std::function<bool(const QString &key, const QString &action)>;

// Whether the rule has a say on the access at all (reads and the security
// tables' own accesses are not its business); cheap, so a guard asks it
// before it reads the user's rights.
bool Judges(const sql::TableAccess &access);
// The verdict on one access of a client's SQL; *why explains a Deny.
sql::AccessVerdict Judge(const sql::TableAccess &access, const RightCheck &allows, bool mayEditUsers, QString *why);
// The refusal of a generic write to a table only the server's methods write.
QString ServerOnlyText(const QString &table);

// The refusal of a generic delete of a table whose rows only a server method
// deletes.
QString DeletedByServerText(const QString &table);
// The refusal of a generic update of a number only a server method changes.
QString RenumberedByServerText(const QString &table);
// Whether SQLite text resolves conflicts by replacing rows, read from its
// tokens as SQLite splits them (literals, quoted names and comments are no
// words): a statement whose verb, past EXPLAIN and a WITH clause, is
// REPLACE, INSERT OR REPLACE or UPDATE OR REPLACE. (The writes of a trigger
// are judged with the text of the statement that fires it, whose conflict
// clause SQLite hands on to them; no client's SQL makes a trigger.) A statement whose WITH clause cannot be read counts as replacing
// when the word REPLACE stands outside parentheses other than as a call.
bool ReplacesRows(const QString &sqliteText);

} // namespace WriteRule
