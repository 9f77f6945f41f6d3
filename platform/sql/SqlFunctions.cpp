// The SQLite functions, aggregates and collation every connection registers:
// folding comparison and LIKE, exact money sums, write normalisers, T-SQL
// scalars and the database's routines.
#include "SqlFunctions.h"

#include "ArabicFold.h"
#include "SqlRoutines.h"
#include "SqlValues.h"
#include "platform/base/Currency.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>
#include <cmath>
#include <limits>

namespace sql {

namespace {

// Deterministic functions may be used in indexes and lets SQLite reuse a result for equal constant
// arguments. Innocuous ones may also be called from CHECK constraints, triggers and views when the
// schema is not trusted.
constexpr int Pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

// Numbers come out in SQLite's text form and NULL as an empty string, so callers that must tell
// NULL apart test for it first. Passing the byte count keeps text that contains a zero byte whole.
QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // The bytes die when this returns, so SQLite must copy them.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Hands a routine's answer to SQLite: an invalid variant becomes NULL, a string stays text, and
// anything else is sent as a whole number.
void resultVariant(sqlite3_context *ctx, const QVariant &v)
{
    if (!v.isValid())
        sqlite3_result_null(ctx);
    else if (v.metaType().id() == QMetaType::QString)
        resultText(ctx, v.toString());
    else
        sqlite3_result_int64(ctx, v.toLongLong());
}

// Lets a function follow the SQL rule that a NULL argument makes the result NULL.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// ---- collation and LIKE ----

bool isAscii(const char *p, int n)
{
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and pass the
    // test; hence the cast.
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// Orders two texts for sorting, indexes and equality. Pairs that are pure ASCII are compared byte
// by byte without building strings; if either holds another character, both go to arabicCompare.
// Indexes are stored in this order, so a change to it makes existing ones wrong until they are
// rebuilt.
int collate(void *, int n1, const void *p1, int n2, const void *p2)
{
    const char *a = static_cast<const char *>(p1);
    const char *b = static_cast<const char *>(p2);
    if (isAscii(a, n1) && isAscii(b, n2)) {
        int i = 0;
        for (; i < n1 && i < n2; ++i) {
            const int x = tolower(static_cast<unsigned char>(a[i]));
            const int y = tolower(static_cast<unsigned char>(b[i]));
            if (x != y)
                return x - y;
        }
        // The shorter text has run out, and trailing spaces do not count: "ab" equals "ab  ". For
        // "ab" against "ab c" the second loop passes the space, meets the c and returns -1.
        for (int k = i; k < n1; ++k)
            if (a[k] != ' ')
                return 1;
        for (int k = i; k < n2; ++k)
            if (b[k] != ' ')
                return -1;
        return 0;
    }
    return arabicCompare(QString::fromUtf8(a, n1), QString::fromUtf8(b, n2));
}

// SQLite turns X LIKE Y into like(Y, X), so the pattern is argument 0 and the tested text argument
// 1. The escape character, when given, is argument 2.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Stays the null character when no ESCAPE was written.
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // The size counts UTF-16 units, so a character that needs two of them is refused as well.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.front();
    }
    sqlite3_result_int(ctx, tsqlLike(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

// ---- money ----

// Ten-thousandths of a value, or nullopt when it is no number.
std::optional<int64_t> rawMoney(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // The integer 12 becomes 120000 ten-thousandths.
        return sqlite3_value_int64(v) * Currency::Scale;
    case SQLITE_FLOAT:
        return Currency::fromDouble(sqlite3_value_double(v)).raw();
    default: {
        const QString t = argText(v).trimmed();
        // Empty or blank text counts as zero and not as an error, so writes and sums accept it.
        if (t.isEmpty())
            return 0;
        if (auto c = Currency::parse(t))
            return c->raw();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            return Currency::fromDouble(d).raw();
        return std::nullopt;
    }
    }
}

// Whole amounts go back as integers and the others as floating point: 120000 gives 12 and 125000
// gives 12.5. The division comes last, so sums are added up exactly before it.
void resultMoney(sqlite3_context *ctx, int64_t raw)
{
    if (raw % Currency::Scale == 0)
        sqlite3_result_int64(ctx, raw / Currency::Scale);
    else
        sqlite3_result_double(ctx, double(raw) / Currency::Scale);
}

// The running state of one group, shared by the three money aggregates. SQLite hands out this
// memory zeroed and runs no constructor, so the struct must stay plain data for which all zeros is
// a valid start.
struct MoneySum
{
    int64_t raw;
    // Rows that were added; NULLs are not among them, so they do not lower the average.
    int64_t count;
    // Tells a sum of zero from a group that had no value.
    bool any;
};

void moneyStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *acc = static_cast<MoneySum *>(sqlite3_aggregate_context(ctx, sizeof(MoneySum)));
    // A NULL row changes nothing, so a group of NULLs alone still looks empty to the final
    // functions.
    if (!acc || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto raw = rawMoney(argv[0]);
    if (!raw) {
        sqlite3_result_error(ctx, "Cannot convert a text value to money in SUM", -1);
        return;
    }
    // Adds and checks in one step, so an overflowing sum ends in an error instead of a wrapped
    // number.
    if (__builtin_add_overflow(acc->raw, *raw, &acc->raw)) {
        sqlite3_result_error(ctx, "Arithmetic overflow in SUM over money", -1);
        return;
    }
    acc->any = true;
    ++acc->count;
}

void moneySumFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the state without creating it: null comes back when no row was stepped. SUM
    // over nothing is then NULL.
    auto *acc = static_cast<MoneySum *>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || !acc->any)
        sqlite3_result_null(ctx);
    else
        resultMoney(ctx, acc->raw);
}

// Differs from the sum in giving 0 for a group without values.
void moneyTotalFinal(sqlite3_context *ctx)
{
    auto *acc = static_cast<MoneySum *>(sqlite3_aggregate_context(ctx, 0));
    resultMoney(ctx, acc ? acc->raw : 0);
}

// The average of money values, rounded half away from zero to ten-thousandths.
void moneyAvgFinal(sqlite3_context *ctx)
{
    auto *acc = static_cast<MoneySum *>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || !acc->any) {
        sqlite3_result_null(ctx);
        return;
    }
    // count is at least 1 here, because any is set together with it. For raw 10 over 4 rows the
    // quotient is 2 and the rest 2; twice the rest reaches 4, so the result is 3. For raw -10 the
    // same steps give -3, since both parts carry the sign.
    const int64_t quotient = acc->raw / acc->count;
    const int64_t rest = acc->raw % acc->count;
    const bool away = rest != 0 && (rest < 0 ? -rest : rest) * 2 >= acc->count;
    resultMoney(ctx, quotient + (away ? (acc->raw < 0 ? -1 : 1) : 0));
}

// ---- write normalisers ----

void toMoney(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto raw = rawMoney(argv[0]);
    if (!raw) {
        // The value is cut to 40 characters to keep the message short. SQLite copies an error
        // text, so a local buffer will do.
        const QByteArray m =
            "Error converting data type varchar to money: '" + argText(argv[0]).left(40).toUtf8() + "'";
        sqlite3_result_error(ctx, m.constData(), -1);
        return;
    }
    int64_t value = *raw;
    if (argc > 1) {
        const int scale = sqlite3_value_int(argv[1]);
        // Four places is what the raw value already holds, so just scales 0 to 3 need rounding:
        // hv_money(12.347, 2) gives 12.35. Other scales leave the value as it is.
        if (scale >= 0 && scale < 4)
            value = Currency::fromRaw(value).rounded(scale).raw();
    }
    resultMoney(ctx, value);
}

// Normalises a value to 0, 1 or NULL. Numbers give 1 unless they are zero, and text may be true,
// false, blank (0) or a number, so '0.5' gives 1 while 'abc' is an error.
void toBit(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int(ctx, sqlite3_value_int64(argv[0]) != 0);
        return;
    case SQLITE_FLOAT:
        sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0);
        return;
    default:
        break;
    }
    const QString t = argText(argv[0]).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) {
        const QByteArray m = "Conversion failed when converting '" + t.left(40).toUtf8() + "' to data type bit";
        sqlite3_result_error(ctx, m.constData(), -1);
        return;
    }
    sqlite3_result_int(ctx, d != 0);
}

// Normalises a value to a whole number. Integers pass unchanged, fractions are cut towards zero,
// and text that is no number is an error.
void toInteger(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_value(ctx, argv[0]);
        return;
    default:
        break;
    }
    double d = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        d = sqlite3_value_double(argv[0]);
    } else {
        const QString t = argText(argv[0]).trimmed();
        // Blank text counts as valid and leaves d at 0.
        bool ok = t.isEmpty();
        if (!ok) {
            // Tried before the double because a double holds whole numbers exactly just up to
            // 2^53: '9007199254740993' would otherwise lose its last digit.
            const qlonglong whole = t.toLongLong(&ok);
            if (ok) {
                sqlite3_result_int64(ctx, whole);
                return;
            }
            d = t.toDouble(&ok);
        }
        if (!ok) {
            const QByteArray m =
                "Conversion failed when converting the value '" + t.left(40).toUtf8() + "' to data type int";
            sqlite3_result_error(ctx, m.constData(), -1);
            return;
        }
    }
    // The limit lies a little under 2^63, about 9.22e18. Converting a larger or non-finite double
    // to int64_t is undefined in C++, so this must come before the cast.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) {
        sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type int", -1);
        return;
    }
    // Cuts and does not round: 12.9 gives 12 and -12.9 gives -12.
    sqlite3_result_int64(ctx, int64_t(std::trunc(d)));
}

// hv_datetime(value, column, type): the kept text of a date-time written to
// a DATETIME, SMALLDATETIME or DATE column; any other value is refused with
// the column's name.
void toDateTime(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The form with one argument has no column to name and keeps milliseconds.
    const QString column = argc > 1 ? argText(argv[1]) : QString();
    const DatePrecision precision =
        argc > 2 ? datePrecisionOf(argText(argv[2]).toUpper()) : DatePrecision::Milliseconds;
    // Only text reaches keptDateTime. Numbers and blobs leave kept empty, which is the same sign
    // of refusal as text it cannot read.
    const QString kept = type == SQLITE_TEXT ? keptDateTime(argText(argv[0]), precision) : QString();
    if (kept.isEmpty()) {
        const QString shown = type == SQLITE_BLOB ? QStringLiteral("(binary)") : argText(argv[0]).left(40);
        const QString where = column.isEmpty() ? QString() : QStringLiteral(" for column '%1'").arg(column);
        // Both values are filled in by one arg call, so a percent sign in the shown value is not
        // taken for a placeholder.
        const QByteArray m =
            QStringLiteral("Conversion failed when converting date and/or time from '%1'%2").arg(shown, where).toUtf8();
        sqlite3_result_error(ctx, m.constData(), -1);
        return;
    }
    resultText(ctx, kept);
}

// ---- T-SQL scalars ----

void rightFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const qint64 n = sqlite3_value_int64(argv[1]);
    // Qt returns the whole string for a negative count, so zero and below are answered here with
    // empty text. A count beyond the length gives the whole string.
    resultText(ctx, n <= 0 ? QString() : s.right(n));
}

void leftFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const qint64 n = sqlite3_value_int64(argv[1]);
    // The same guard as in rightFunction, as left also treats a negative count as the whole
    // string.
    resultText(ctx, n <= 0 ? QString() : s.left(n));
}

void lenFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = argText(argv[0]);
    // Trailing spaces do not count, as with T-SQL's LEN: "ab  " gives 2 and blanks alone give 0,
    // while leading spaces are counted.
    while (s.endsWith(u' '))
        s.chop(1);
    sqlite3_result_int64(ctx, s.size());
}

// Gives the local time as text in the form of dateTimeText. Its table entry is marked as not pure
// because the answer changes between calls.
void getDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, dateTimeText(QDateTime::currentDateTime()));
}

// ---- routines ----

void minIndexToTimeStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The result goes through resultVariant because this routine may answer with no value, which
    // becomes NULL.
    resultVariant(ctx, routines::minIndexToTimeStr(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
                                                   sqlite3_value_int64(argv[2])));
}

void intToTimeStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultVariant(ctx, routines::intToTimeStr(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
                                              sqlite3_value_int64(argv[2])));
}

void dayName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // This routine returns a plain string, so its result cannot become NULL; only a NULL argument
    // does that.
    resultText(ctx, routines::dayName(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
}

void dateDayName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultVariant(ctx, routines::dateDayName(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
                                             sqlite3_value_int64(argv[2])));
}

void dateDayNo(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultVariant(ctx, routines::dateDayNo(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
}

void intToDateStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, routines::intToDateStr(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
}

using Scalar = void (*)(sqlite3_context *, int, sqlite3_value **);

// One row of the registration table. A function that takes two argument counts has two rows, and
// SQLite picks by the number of arguments in the call.
struct ScalarEntry
{
    const char *name;
    int args;
    Scalar fn;
    // False leaves out the deterministic flag, so SQLite does not treat repeated calls as equal.
    bool pure;
};

// Registering like with two and three arguments replaces the function behind the LIKE operator,
// without and with ESCAPE. The functions index argv without checking argc beyond their optional
// arguments, so each count here must match what its function reads.
const ScalarEntry scalars[] = {
    {"like", 2, likeFunction, true},
    {"like", 3, likeFunction, true},
    {"hv_money", 1, toMoney, true},
    {"hv_money", 2, toMoney, true},
    {"hv_bit", 1, toBit, true},
    {"hv_int", 1, toInteger, true},
    {"hv_datetime", 1, toDateTime, true},
    {"hv_datetime", 3, toDateTime, true},
    {"hv_right", 2, rightFunction, true},
    {"hv_left", 2, leftFunction, true},
    {"hv_len", 1, lenFunction, true},
    {"getdate", 0, getDate, false},
    {"sp_MinIndexToTimeStr", 3, minIndexToTimeStr, true},
    {"sp_IntToTimeStr", 3, intToTimeStr, true},
    {"DayName", 2, dayName, true},
    {"DateDayName", 3, dateDayName, true},
    {"DateDayNo", 2, dateDayNo, true},
    {"IntToDateStr", 2, intToDateStr, true},
};

} // namespace

// Functions and collations belong to one connection and are not stored in the file. This must
// therefore run on each new handle before any statement that uses them, including writes to tables
// whose indexes or checks name them.
void registerFunctions(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "ARABIC_CI_AI", SQLITE_UTF8, nullptr, collate, nullptr);
    for (const ScalarEntry &e : scalars)
        sqlite3_create_function_v2(db, e.name, e.args, e.pure ? Pure : (SQLITE_UTF8 | SQLITE_INNOCUOUS), nullptr, e.fn,
                                   nullptr, nullptr, nullptr);
    // The three aggregates share moneyStep and differ in how they finish: NULL or the sum, 0 or
    // the sum, and the average.
    sqlite3_create_function_v2(db, "hv_money_sum", 1, Pure, nullptr, nullptr, moneyStep, moneySumFinal, nullptr);
    sqlite3_create_function_v2(db, "hv_money_total", 1, Pure, nullptr, nullptr, moneyStep, moneyTotalFinal, nullptr);
    sqlite3_create_function_v2(db, "hv_money_avg", 1, Pure, nullptr, nullptr, moneyStep, moneyAvgFinal, nullptr);
}

// Packs table, column and limit into a constraint name, such as length:Items.Name:20, since SQLite
// reports the name of a CHECK that fails. describeCheckFailure takes it apart again, so the two
// must change together.
QString lengthCheckName(const QString &table, const QString &column, int size)
{
    return QStringLiteral("length:%1.%2:%3").arg(table, column).arg(size);
}

// Turns such a failure into a readable message; any message without a length name in it is
// returned unchanged.
QString describeCheckFailure(const QString &message)
{
    // The table runs to the first dot and the column to the next colon, so length:Items.Name:20
    // gives Items, Name and 20.
    static const QRegularExpression re(QStringLiteral("length:([^.]+)\\.([^:]+):(\\d+)"));
    const auto m = re.match(message);
    if (!m.hasMatch())
        return message;
    return QStringLiteral("String or binary data would be truncated in table '%1', column '%2' (at most %3 characters)")
        .arg(m.captured(1), m.captured(2), m.captured(3));
}

} // namespace sql
