/*
 * Turns one change of a row into a parameterised INSERT, UPDATE or DELETE against a single base
 * table, without running it. A small scanner over the SELECT's text finds that table's name; the
 * statement is then built from the packet's columns whose origin is that table. Column and table
 * names go into the text in brackets, while values travel apart as parameters, so parameters must
 * be appended in the order their question marks stand in the text. The functions keep no state
 * between calls, and failures come back as false with a text in *error.
 */
#include "UpdateResolver.h"

#include <QStringList>

namespace remote {

namespace {

QString quoted(const QString &identifier)
{
    QString s = identifier;
    // A closing bracket inside the name is doubled so that it does not end the quoting: a]b
    // becomes [a]]b].
    return QLatin1Char('[') + s.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

// Index just past a quoted run starting at i (', ", [ or a comment); i when
// text[i] opens none.
int skipQuoted(const QString &t, int i)
{
    const QChar c = t[i];
    if (c == u'\'' || c == u'"' || c == u'[') {
        const QChar close = c == u'[' ? QChar(u']') : c;
        int j = i + 1;
        while (j < t.size()) {
            if (t[j] == close) {
                // Two quote characters in a row stand for one inside the text, so 'it''s' is
                // skipped as a single run.
                if (j + 1 < t.size() && t[j + 1] == close && close != u']') {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return int(t.size());
    }
    if (t.mid(i, 2) == QLatin1String("--")) {
        const int end = t.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? int(t.size()) : end + 1;
    }
    if (t.mid(i, 2) == QLatin1String("/*")) {
        const int end = t.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? int(t.size()) : end + 2;
    }
    return i;
}

// Reads one identifier part at i ([x], "x" or a word); answers its text and
// moves i past it.
QString readIdentifier(const QString &t, int &i)
{
    if (i >= t.size())
        return QString();
    if (t[i] == u'[' || t[i] == u'"') {
        const int end = skipQuoted(t, i);
        // The end is one past the closing quote, so two characters are dropped: [ab] at 0 ends at
        // 4, and two characters from 1 give ab.
        const QString name = t.mid(i + 1, end - i - 2);
        i = end;
        return t[end - 1] == u']' ? QString(name).replace(QLatin1String("]]"), QLatin1String("]"))
                                  : QString(name).replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    const int start = i;
    while (i < t.size() && isWordChar(t[i]))
        ++i;
    return t.mid(start, i - start);
}

// Each further part after a dot replaces the one before, so dbo.Orders gives Orders. The result is
// empty when no identifier follows, as with a subquery's opening parenthesis.
QString tableAfter(const QString &t, int i)
{
    while (i < t.size() && t[i].isSpace())
        ++i;
    QString name = readIdentifier(t, i);
    while (!name.isEmpty() && i < t.size() && t[i] == u'.') { // schema or database prefix
        ++i;
        name = readIdentifier(t, i);
    }
    return name;
}

const PacketColumn *columnNamed(const QVector<PacketColumn> &columns, const QString &name)
{
    for (const PacketColumn &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// A column takes part in a statement only if it can be traced to a column of the base table;
// expressions and fields of joined tables fail this test. It limits the WHERE clause as well as
// the fields written.
bool writable(const PacketColumn &c, const QString &baseTable)
{
    return !c.readOnly && !c.originColumn.isEmpty() && c.originTable.compare(baseTable, Qt::CaseInsensitive) == 0;
}

// Returns false so that callers can report and leave in one statement; error must not be null.
bool fail(QString *error, const QString &text)
{
    *error = text;
    return false;
}

// The fields of `values` that go to the base table, in packet order; unknown
// names are an error.
bool writtenFields(const QVariantMap &values, const QVector<PacketColumn> &columns, const QString &baseTable,
                   QVector<const PacketColumn *> *fields, QString *error)
{
    // Every name is checked before any field is collected, which is what lets the second pass
    // below dereference the column it looks up without a test.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!columnNamed(columns, it.key()))
            return fail(error, QStringLiteral("The change log names an unknown field: %1").arg(it.key()));
    }
    for (const PacketColumn &c : columns) {
        // The list holds pointers into columns, so that vector must stay unchanged while the list
        // is in use.
        if (writable(c, baseTable) && values.contains(c.name))
            fields->append(&c);
    }
    // Names differing only in case from the packet's.
    if (fields->size() < values.size()) {
        // This pass also runs when some values simply belong to other tables; the writable and
        // contains tests then keep it from adding those or repeating a field.
        for (auto it = values.begin(); it != values.end(); ++it) {
            const PacketColumn *c = columnNamed(columns, it.key());
            if (writable(*c, baseTable) && !fields->contains(c))
                fields->append(c);
        }
    }
    return true;
}

// An exact name wins over one differing in case. A missing value and a stored invalid one look
// alike here, so callers that must tell them apart ask hasValue first.
QVariant valueOf(const QVariantMap &values, const PacketColumn &c)
{
    const auto it = values.constFind(c.name);
    if (it != values.constEnd())
        return it.value();
    for (auto j = values.begin(); j != values.end(); ++j) {
        if (j.key().compare(c.name, Qt::CaseInsensitive) == 0)
            return j.value();
    }
    return QVariant();
}

bool hasValue(const QVariantMap &values, const PacketColumn &c)
{
    if (values.contains(c.name))
        return true;
    for (auto j = values.begin(); j != values.end(); ++j) {
        if (j.key().compare(c.name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The row's key, and the original values of the fields the change writes:
// a row another user changed meanwhile in one of them is not found.
bool whereClause(const Change &change, const QVector<PacketColumn> &columns, const QString &baseTable,
                 const QVector<const PacketColumn *> &written, QString *where, QVariantList *params, QString *error)
{
    QVector<const PacketColumn *> keys;
    for (const PacketColumn &c : columns) {
        if (writable(c, baseTable) && c.key)
            keys.append(&c);
    }
    if (keys.isEmpty()) { // no key: the row is the one holding every original value
        for (const PacketColumn &c : columns) {
            // Byte fields are left out of the comparison, here and among the written fields below;
            // only one that is part of the key is compared.
            if (writable(c, baseTable) && c.kind != FieldKind::Bytes)
                keys.append(&c);
        }
    }
    // (A change log that holds no original of a written field, which the
    // client datasets never send, is found by the rest.)
    for (const PacketColumn *c : written) {
        if (c->kind != FieldKind::Bytes && !keys.contains(c) && hasValue(change.original, *c))
            keys.append(c);
    }
    if (keys.isEmpty())
        return fail(error, QStringLiteral("No column of %1 to find the row by").arg(baseTable));
    QStringList parts;
    for (const PacketColumn *c : keys) {
        // A missing original is an error rather than a NULL: taking it for NULL would look for a
        // different row.
        if (!hasValue(change.original, *c))
            return fail(error, QStringLiteral("The change log holds no original value of %1").arg(c->name));
        const QVariant v = valueOf(change.original, *c);
        if (!v.isValid() || v.isNull()) {
            // In SQL a comparison with NULL by = is not true even for NULL, so such a column needs
            // IS NULL and adds no parameter.
            parts << quoted(c->originColumn) + QLatin1String(" IS NULL");
        } else {
            parts << quoted(c->originColumn) + QLatin1String(" = ?");
            params->append(v);
        }
    }
    *where = parts.join(QLatin1String(" AND "));
    return true;
}

} // namespace

QString recordChangedMessage()
{
    return QStringLiteral("Record changed or deleted by another user");
}

// Finds the first FROM outside parentheses, quotes and comments. In "SELECT (SELECT MAX(d) FROM x)
// FROM dbo.[Order Items] o" the inner FROM is met at depth 1 and passed over; the outer one, at
// depth 0, gives Order Items.
QString baseTableOf(const QString &sqlText)
{
    const QString &t = sqlText;
    int depth = 0;
    int i = 0;
    while (i < t.size()) {
        const int skipped = skipQuoted(t, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = t[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (isWordChar(c)) {
            const int start = i;
            while (i < t.size() && isWordChar(t[i]))
                ++i;
            // The whole word is compared, so valid_from or from_date does not count as the
            // keyword.
            if (depth == 0 && t.mid(start, i - start).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0)
                return tableAfter(t, i);
            // The index already stands past the word; advancing again would lose the next
            // character, such as the parenthesis after MAX, and upset the depth.
            continue;
        }
        ++i;
    }
    return QString();
}

// After a false return the SQL has not been set, though parameters may already have been added, so
// the statement is not to be used.
bool resolveChange(const Change &change, const QVector<PacketColumn> &columns, const QString &baseTable,
                   ResolvedStatement *statement, QString *error)
{
    *statement = ResolvedStatement();
    if (baseTable.isEmpty())
        return fail(error, QStringLiteral("The provider's SQL names no table to write to"));
    const QString table = quoted(baseTable);

    if (change.kind == ChangeKind::Delete) {
        QString where;
        // No fields are written, so with a key the row is found by the key alone; other columns'
        // originals are compared only when there is no key.
        if (!whereClause(change, columns, baseTable, {}, &where, &statement->params, error))
            return false;
        statement->sql = QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE ") + where;
        statement->mustMatchRow = true;
        return true;
    }

    QVector<const PacketColumn *> fields;
    if (!writtenFields(change.changed, columns, baseTable, &fields, error))
        return false;

    if (change.kind == ChangeKind::Insert) {
        // An INSERT with an empty column list is not valid, so a row without any writable value
        // takes the table's defaults.
        if (fields.isEmpty()) {
            statement->sql = QLatin1String("INSERT INTO ") + table + QLatin1String(" DEFAULT VALUES");
            return true;
        }
        QStringList names, marks;
        for (const PacketColumn *c : fields) {
            names << quoted(c->originColumn);
            marks << QStringLiteral("?");
            statement->params.append(valueOf(change.changed, *c));
        }
        statement->sql = QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + names.join(QLatin1String(", "))
                         + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        return true;
    }

    // This succeeds with the statement still as it was reset, so a caller has to expect success
    // without any SQL to run.
    if (fields.isEmpty())
        return true; // only joined or expression fields changed: nothing to write
    QStringList sets;
    for (const PacketColumn *c : fields) {
        sets << quoted(c->originColumn) + QLatin1String(" = ?");
        statement->params.append(valueOf(change.changed, *c));
    }
    QString where;
    // Called after the SET values are appended, since its parameters come later in the text.
    // Changing Name from A to B where the key ID is 7 gives SET [Name] = ? WHERE [ID] = ? AND
    // [Name] = ?, with B, 7, A.
    if (!whereClause(change, columns, baseTable, fields, &where, &statement->params, error))
        return false;
    statement->sql = QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + sets.join(QLatin1String(", "))
                     + QLatin1String(" WHERE ") + where;
    // If another user changed or deleted the row, the WHERE clause matches nothing and the
    // database reports no error, so the caller is told that a row has to be matched.
    statement->mustMatchRow = true;
    return true;
}

} // namespace remote
