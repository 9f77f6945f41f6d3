// The list screens' limits on the server side of a provider's save.
#include "server/services/ProviderSaveRules.h"

#include "common/StoredColumns.h"
#include "domain/patients/ClassTerms.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/Currency.h"
#include "platform/base/RealDates.h"
#include "platform/sql/SqlConnection.h"

#include <climits>

namespace ProviderSaveRules {

namespace {

// Decides whether one inserted, modified or deleted row may be written, and words the refusal.
// Check is the way in: it tests the dates of a row being written, then picks at most one further
// rule by the table's name. The rules on values look at change.changed, so a column the change
// leaves alone passes; the in-use rule also needs the key from change.original and is the only one
// to query the database. Every rule that returns false has filled *why. Table and column names are
// compared without regard to case throughout.
bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The changed value of a column, the column's name compared without regard
// to case; nullptr when the change leaves it.
const QVariant *changedValue(const remote::Change &change, const char *column)
{
    // The pointer returned leads into change.changed, so it holds only while the change lives
    // unaltered.
    for (auto it = change.changed.cbegin(); it != change.changed.cend(); ++it) {
        if (same(it.key(), column))
            return &it.value();
    }
    return nullptr;
}

// The value the column had before the change, or an invalid QVariant when the change does not
// carry it.
QVariant originalValue(const remote::Change &change, const char *column)
{
    for (auto it = change.original.cbegin(); it != change.original.cend(); ++it) {
        if (same(it.key(), column))
            return it.value();
    }
    return {};
}

// A null counts as 0, and a value that is not a Currency goes through its text, so an integer 15
// is parsed from "15". Empty is returned only for text that does not parse, which callers must
// treat as a refusal and not as 0.
std::optional<Currency> money(const QVariant &v)
{
    if (v.isNull())
        return Currency();
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::parse(v.toString());
}

// A percentage of a class's terms: from 0 to 100, or -1 (not set) where
// `notSetAllowed`.
bool percentFits(const QVariant &v, bool notSetAllowed)
{
    const std::optional<Currency> p = money(v);
    if (!p)
        return false;
    // Tested ahead of the range, which would refuse it: -1 passes for a term that may be unset,
    // and is refused as below 0 elsewhere. 100 passes either way and 100.5 does not.
    if (notSetAllowed && *p == Currency(patients::NotSetValue))
        return true;
    return *p >= Currency() && *p <= Currency(100);
}

bool percentsFit(const remote::Change &change, std::initializer_list<const char *> columns, bool notSetAllowed,
                 QString *why)
{
    for (const char *column : columns) {
        const QVariant *v = changedValue(change, column);
        // Stops at the first column that breaks the limit, so *why names one column even when two
        // are wrong.
        if (v && !percentFits(*v, notSetAllowed)) {
            *why = QStringLiteral("%1 is a percentage from 0 to 100: %2 is refused")
                       .arg(QLatin1String(column), v->toString());
            return false;
        }
    }
    return true;
}

bool costFits(const remote::Change &change, QString *why)
{
    const QVariant *v = changedValue(change, "Cost");
    if (!v || v->isNull())
        return true;
    const std::optional<Currency> cost = money(*v);
    // The fraction is tested by itself because units() leaves it out: a cost of 12.5 is refused
    // here though its whole part fits.
    if (cost && cost->fraction() == 0 && MasterDataRules::PriceFits(cost->units()))
        return true;
    *why = QStringLiteral("A cost is a whole number from 0 to %1: %2 is refused")
               .arg(MasterDataRules::MaxPrice)
               .arg(v->toString());
    return false;
}

// Every Integer date the change writes is empty (null or 0) or a day of its
// calendar: no 30 February, no 30 Sha'ban 1448, no month 13.
bool datesReal(const remote::Change &change, QString *why)
{
    for (auto it = change.changed.cbegin(); it != change.changed.cend(); ++it) {
        if (!IsIntDateColumn(it.key()) || it.value().isNull())
            continue;
        bool whole = false;
        const qlonglong date = it.value().toLongLong(&whole);
        // The upper bound must be tested before the cast to int: 4294967297 would otherwise wrap
        // to 1 and be judged as another date. Text that is no number leaves `whole` false and is
        // refused.
        if (whole && (date == 0 || (date > 0 && date <= INT_MAX && dates::IsRealIntDate(int(date)))))
            continue;
        *why = QStringLiteral("%1 holds %2, no day of its calendar").arg(it.key(), it.value().toString());
        return false;
    }
    return true;
}

// A new patient's row starts with zero balances: the money methods move them.
bool balancesZero(const remote::Change &change, QString *why)
{
    for (const char *column : {"Debits", "Credits"}) {
        const QVariant *v = changedValue(change, column);
        // A balance the insert does not mention counts as 0 and passes; text that does not parse
        // is refused.
        const std::optional<Currency> amount = v ? money(*v) : Currency();
        if (!amount || *amount != Currency()) {
            *why = QStringLiteral("A new patient's %1 is 0: the money methods keep it").arg(QLatin1String(column));
            return false;
        }
    }
    return true;
}

// A used row (its key in `usedIn`.`usedBy`) is neither deleted nor given
// another key.
bool keptWhileUsed(sql::SqlConnection &db, const remote::Change &change, const char *key, const char *usedIn,
                   const char *usedBy, const QString &inUseText, QString *why)
{
    // A new row has no earlier key that a record could lose.
    if (change.kind == remote::ChangeKind::Insert)
        return true;
    const QVariant stored = originalValue(change, key);
    if (change.kind == remote::ChangeKind::Modify) {
        const QVariant *renumbered = changedValue(change, key);
        // Keys are compared as numbers, so a save that sends key 5 back as 5 passes without a
        // query. A deletion skips this test and goes on to the count.
        if (!renumbered || renumbered->toLongLong() == stored.toLongLong())
            return true;
    }
    // Names cannot be bound as parameters, so they are set into the text and must come from
    // literals, as in Check; only the key's value is bound.
    const sql::SqlResult r = db.execute(
        QStringLiteral("Select Count(*) From %1 Where %2 = ?").arg(QLatin1String(usedIn), QLatin1String(usedBy)),
        {stored});
    // A count that could not be made refuses the change, since use of the row is then unknown.
    if (!r.ok) {
        *why = r.error;
        return false;
    }
    if (!r.rows.isEmpty() && r.rows.first().value(0).toLongLong() > 0) {
        *why = inUseText;
        return false;
    }
    return true;
}

} // namespace

bool Check(sql::SqlConnection &db, const QString &baseTable, const remote::Change &change, QString *why)
{
    // A deletion writes no values, so the rules on values pass it; the in-use rules below still
    // apply to it.
    const bool writes = change.kind != remote::ChangeKind::Delete;
    if (writes && !datesReal(change, why))
        return false;
    if (same(baseTable, "Classes_cost"))
        return !writes || percentsFit(change, {"Pat_disc", "Co_disc"}, false, why);
    // These terms may be left unset, so -1 is accepted here, unlike in Classes_cost.
    if (same(baseTable, "Classes_Group_Info") || same(baseTable, "Classes_Service_Info"))
        return !writes || percentsFit(change, {"Discount", "Bear_Percent"}, true, why);
    if (same(baseTable, "Contract_Service_Cost"))
        return !writes || costFits(change, why);
    // Only an insert is held to zero balances; changes to a patient already stored fall through to
    // the end.
    if (same(baseTable, "Customers") && change.kind == remote::ChangeKind::Insert)
        return balancesZero(change, why);
    if (same(baseTable, "DentalTeeth"))
        return keptWhileUsed(db, change, "Tooth_id", "DentalLabTrans", "Tooth_id",
                             QStringLiteral("Can't delete record because it appears in another related data."), why);
    if (same(baseTable, "DentalLab"))
        return keptWhileUsed(db, change, "Lab_id", "DentalLabTrans", "Lab_ID",
                             QStringLiteral("Can't delete record because it appears in another related data."), why);
    if (same(baseTable, "Technicians"))
        return keptWhileUsed(db, change, "Techn_id", "DentalLabTrans", "Techn_Id",
                             QStringLiteral("Can't delete record because it appears in another related data."), why);
    if (same(baseTable, "Test_Item_Type"))
        return keptWhileUsed(db, change, "Type_Id", "Test_Items", "Item_Type",
                             QStringLiteral("Can't delete record because it appears in another related data."), why);
    // A table without a rule of its own is limited by the date check alone.
    return true;
}

} // namespace ProviderSaveRules
