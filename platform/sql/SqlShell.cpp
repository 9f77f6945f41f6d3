// The halvoran-sql shell: arguments, reading the batch, printing results.
#include "SqlShell.h"

#include "SqlBatch.h"
#include "SqlConnection.h"
#include "SqlValues.h"
#include "platform/base/Currency.h"

#include <QDateTime>

namespace sql {

namespace {

void printResult(const SqlResult &r, QTextStream &out)
{
    // The test is on columns, not rows: a query that finds no rows still has columns and prints
    // its header line.
    if (r.columns.isEmpty())
        return;
    QStringList header;
    for (const SqlColumn &c : r.columns)
        header << c.name;
    out << header.join(QLatin1Char('\t')) << '\n';
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cellText(v);
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

} // namespace

QString cellText(const QVariant &v)
{
    // NULL goes first, since a null value can still carry a type and would otherwise print as that
    // type's default, such as 0 for a BIT.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString(4);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.metaType().id() == QMetaType::QDateTime)
        return dateTimeText(v.toDateTime());
    if (v.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    QString s = v.toString();
    // Tabs and newlines separate cells and rows in the output, so one inside a text would shift
    // the cells after it or split the row.
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

int runShell(const QStringList &args, QTextStream &in, QTextStream &out, QTextStream &err)
{
    QString file, text;
    bool haveText = false, create = false, translate = false;
    for (int i = 0; i < args.size(); ++i) {
        // A -c with nothing after it fails this test, reaches the last branch because of its dash,
        // and ends in the usage message.
        if (args[i] == QLatin1String("-c") && i + 1 < args.size()) {
            text = args[++i];
            haveText = true;
        } else if (args[i] == QLatin1String("--create")) {
            create = true;
        } else if (args[i] == QLatin1String("--translate")) {
            translate = true;
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            file = args[i];
        } else {
            // An empty file name is the sign of bad arguments tested after the loop. An unknown
            // option lands here, and so does a second file name, because `file` is already set by
            // then.
            file.clear();
            break;
        }
    }
    if (file.isEmpty()) {
        err << "usage: halvoran-sql DBFILE [--create] [--translate] [-c TEXT]" << Qt::endl;
        return 1;
    }
    QString error;
    // The file is opened even for --translate, because translation goes through the connection.
    auto db = SqlConnection::open(file, &error, create);
    if (!db) {
        err << error << Qt::endl;
        return 1;
    }
    if (!haveText)
        text = in.readAll();
    for (const QString &statement : splitBatch(text)) {
        if (translate) {
            const QString sqlite = db->translated(statement, &error);
            if (!error.isEmpty()) {
                err << error << Qt::endl;
                return 1;
            }
            out << sqlite << ";\n";
            continue;
        }
        const SqlResult r = db->execute(statement);
        if (!r.ok) {
            // The rows of earlier statements may still sit in the buffer of `out`; flushing puts
            // them ahead of the message. The batch stops at the first failure, after those
            // statements have run.
            out.flush();
            err << r.error << Qt::endl;
            return 1;
        }
        printResult(r, out);
    }
    out.flush();
    return 0;
}

} // namespace sql
