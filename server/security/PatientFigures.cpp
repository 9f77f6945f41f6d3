// The triggers that keep a patient's money figures to the money methods.
#include "server/security/PatientFigures.h"

#include "server/security/SessionTriggers.h"

namespace PatientFigures {

namespace {

// Trigger bodies take no bound values, so the text is written into the SQL as a literal, each
// apostrophe doubled: patient's becomes 'patient''s'.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// `row` is New or Old. A Null figure counts as 0, and each figure is tested by itself: Debits 50
// with Credits 50 still counts as not 0.
QString nonZero(const char *row)
{
    return QStringLiteral("(Coalesce(%1.Debits, 0) <> 0 Or Coalesce(%1.Credits, 0) <> 0)").arg(QLatin1String(row));
}

// Asked in a Before trigger, while the stored row is still there to be found. SQLite fires delete
// triggers for the rows a REPLACE drops only under recursive_triggers, so the delete rule cannot
// stand in for this one.
QString numberTaken()
{
    return QStringLiteral("Exists (Select 1 From main.Customers Where Cust_id = New.Cust_id)");
}

QString trigger(const char *name, const char *event, const QString &when, const QString &text)
{
    // All four values go in by one arg call, so a percent mark inside a text is not taken for a
    // place to fill.
    return QStringLiteral("Create Temp Trigger If Not Exists %1 Before %2 On main.Customers When %3 "
                          "Begin Select Raise(Abort, %4); End")
        .arg(QLatin1String(name), QLatin1String(event), when, quoted(text));
}

} // namespace

QString NewRowText()
{
    return QStringLiteral("A new patient's Debits and Credits are 0: the money methods keep them");
}

QString TakenNumberText()
{
    return QStringLiteral("The patient's number is taken: a stored patient is not replaced");
}

QString DeleteText()
{
    return QStringLiteral("A patient whose Debits or Credits are not 0 is not deleted: the money methods keep them");
}

bool Install(sql::SqlConnection &connection, QString *error)
{
    // A database without both columns has no figures to keep, so this counts as success.
    if (!connection.fieldExists(QStringLiteral("Customers"), QStringLiteral("Debits"))
        || !connection.fieldExists(QStringLiteral("Customers"), QStringLiteral("Credits")))
        return true;
    // The renumbering rule first asks that the number really changes, since a row updated from 7
    // to 7 would otherwise find itself and be refused. From 7 to 9 it fails only when a row 9 is
    // stored.
    return SessionTriggers::Install(
        connection, {},
        {
            trigger("hv_customers_new_figures", "Insert", nonZero("New"), NewRowText()),
            trigger("hv_customers_taken_number", "Insert", numberTaken(), TakenNumberText()),
            trigger("hv_customers_renumbered", "Update Of Cust_id",
                    QStringLiteral("New.Cust_id Is Not Old.Cust_id And ") + numberTaken(), TakenNumberText()),
            trigger("hv_customers_deleted_figures", "Delete", nonZero("Old"), DeleteText()),
        },
        error);
}

void InstallOn(remote::ServerClassRegistry &registry)
{
    // Without them a client's statement could write any figures.
    SessionTriggers::InstallOn(
        registry, QStringLiteral("The patients' figures triggers"),
        [](remote::Session &, sql::SqlConnection &connection, QString *error) { return Install(connection, error); });
}

} // namespace PatientFigures
