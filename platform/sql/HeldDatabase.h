// What a process that still holds a database open can do once the file was
// taken from its path: write the database it reads (the pages of its log
// included) to a new file, and give that file the database's name when the
// name is free, or keep it beside under a name that says what it is when
// another file took the name. The copy is made through SQLite's backup from
// the connection that holds the file, so it is whole and consistent as that
// connection's latest snapshot, whatever became of the path.
#pragma once

#include <QString>

struct sqlite3;

namespace sql {

struct WrittenBack
{
    QString path; // where the copy is ("" when none was made)
    bool inPlace = false; // at the database file's own path
    QString error; // why no copy was made
};

// Copies the database `held` reads to `file` (free) or, when a file has that
// name, to `file`.kept-<date>-<time>; the copy is synced and readable by its
// owner only. Made first as `file`.keeping, so that a half-made copy never
// has the database's name.
WrittenBack writeBackHeldDatabase(sqlite3 *held, const QString &file);

// The name a copy is kept under beside `file` when the name is taken.
QString keptBesideName(const QString &file);

} // namespace sql
