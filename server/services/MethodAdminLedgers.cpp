// TMethodAdmin's ledger, cash and voucher methods: each runs the Ledgers
// operation of the same name on the session's database and follows the
// session's error rule. Deleting a voucher and rebuilding the ledgers ask the
// rights bound to the session at login first. Nothing here posts an amount
// a client names: the ledgers follow the money methods' postings.
#include "server/services/MethodAdmin.h"

#include "platform/base/Currency.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"
#include "server/money/Ledgers.h"
#include "server/core/ServerCalendar.h"
#include "server/security/UserRights.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"
#include "common/ProgramLog.h"

#include <QDate>

using remote::Call;
using remote::ValueType;

namespace {

// Answers the client's ledger, cash and voucher calls, with onLedgers as the one path through
// them. It puts a failure value in the call, asks the session for its database, runs the method's
// lambda on a Ledgers built for that call, then puts the lambda's answer in place of the failure
// value. Arguments are read inside the lambdas, so a call without a database never reaches them.
// m_errorMsg is shared by the methods: onLedgers clears it first, and a refusal sets it
// afterwards. PublishLedgers ties the methods to their names and argument types.
const char NoPermission[] = "You do not have permission to do this task";

// Takes an amount whichever way the client sent it: a Currency as it is, a double through
// fromDouble, text through parse, and the rest as whole units, so an integer 12 becomes
// fromUnits(12). Text that does not parse gives an amount of 0, not an error.
Currency moneyArg(const Call &call, int index)
{
    const QVariant v = call.arg(index);
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (v.metaType().id() == QMetaType::Double)
        return Currency::fromDouble(v.toDouble());
    if (v.metaType().id() == QMetaType::QString)
        return Currency::parse(v.toString()).value_or(Currency());
    return Currency::fromUnits(v.toLongLong());
}

// Keys are published as Currency, so a key is read as an amount and its units() taken as the
// 64-bit number. Text that is no number therefore ends as key 0.
qint64 keyArg(const Call &call, int index)
{
    return moneyArg(call, index).units();
}

} // namespace

// `failed` must be of the type the method publishes, since it is what the client gets when there
// is no database. `body` is given the Ledgers and the connection and returns the answer.
template <typename F>
void TMethodAdmin::onLedgers(Call &call, const QString &logName, const QVariant &failed, F &&body)
{
    m_errorMsg.clear();
    call.setResult(failed);
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        fail(logName, {}, error);
        return;
    }
    Ledgers ledgers(*db);
    const QVariant answer = body(ledgers, *db);
    // A refusal for a missing right runs no Ledgers operation, so its text in m_errorMsg is left
    // to stand. After an error reported here the body's own answer still becomes the result.
    if (!ledgers.error().isEmpty())
        fail(logName, {}, ledgers.error());
    call.setResult(answer);
}

void TMethodAdmin::RecalcCustLedger(Call &call)
{
    onLedgers(call, QStringLiteral("RecalcCustLedger"), false, [&](Ledgers &l, sql::SqlConnection &) {
        // Asked before the Ledgers operation, so a refused user rebuilds nothing and gets false.
        if (!UserRights::Allows(call.session().user(), UserRights::RecalcScreenKey(), QStringLiteral("Edit"))) {
            m_errorMsg = QString::fromLatin1(NoPermission);
            return false;
        }
        return l.RecalcCustLedger(keyArg(call, 0));
    });
}

void TMethodAdmin::DeleteVoucher(Call &call)
{
    onLedgers(call, QStringLiteral("DeleteVoucher"), false, [&](Ledgers &l, sql::SqlConnection &) {
        const int type = int(call.argInt(0));
        // The voucher type picks the screen whose Delete right is asked, so a user may be allowed
        // one type and refused another.
        if (!UserRights::Allows(call.session().user(), UserRights::VoucherScreenKey(type), QStringLiteral("Delete"))) {
            m_errorMsg = QString::fromLatin1(NoPermission);
            return false;
        }
        if (l.DeleteVoucher(type, int(call.argInt(1))))
            return true;
        // Gives a voucher that was not found its own message in the user's language; a database
        // error is left to onLedgers, which reads it from ledgers.error().
        if (l.voucherMissing()) {
            m_errorMsg = Vel::LangText(QStringLiteral("بيانات السند غير صحيحة."),
                                       QStringLiteral("Incorrect voucher information."));
            AppendLog(QStringLiteral("DeleteVoucher\r\n") + m_errorMsg);
        }
        return false;
    });
}

void TMethodAdmin::CustBalance(Call &call)
{
    // A balance of 0 is also the result when the session has no database, so the figure alone does
    // not show that the read succeeded.
    onLedgers(call, QStringLiteral("CustBalance"), QVariant::fromValue(Currency()),
              [&](Ledgers &l, sql::SqlConnection &) {
                  return QVariant::fromValue(l.CustBalance(keyArg(call, 0), int(call.argInt(1)), int(call.argInt(2))));
              });
}

void TMethodAdmin::CustBalancef(Call &call)
{
    onLedgers(call, QStringLiteral("CustBalance"), QVariant::fromValue(Currency()),
              [&](Ledgers &l, sql::SqlConnection &) {
                  return QVariant::fromValue(l.CustBalancef(keyArg(call, 0), int(call.argInt(1))));
              });
}

void TMethodAdmin::CashAmount(Call &call)
{
    onLedgers(call, QStringLiteral("CashAmount"), QVariant::fromValue(Currency()),
              [&](Ledgers &l, sql::SqlConnection &) { return QVariant::fromValue(l.CashAmount()); });
}

void TMethodAdmin::CashAmountDate(Call &call)
{
    onLedgers(call, QStringLiteral("CashAmountDate"), QVariant::fromValue(Currency()),
              [&](Ledgers &l, sql::SqlConnection &db) {
                  // The client asks with a date of the working calendar as it stands.
                  const int adjust = servercalendar::ReadWorkingCalendar(db).iHijriAdjust;
                  return QVariant::fromValue(l.CashAmountDate(int(call.argInt(0)), adjust));
              });
}

void TMethodAdmin::CheckReservations(Call &call)
{
    onLedgers(call, QStringLiteral("CheckReservations"), QVariant(), [&](Ledgers &l, sql::SqlConnection &) {
        // The day comes from the server's clock as an integer date, while CompanyExpired asks
        // Today with the session's connection.
        l.CheckReservations(Vel::QDateToIntDate(servercalendar::Now().date()));
        // The method is published without a result, so an empty variant serves as both answer and
        // failure value.
        return QVariant();
    });
}

void TMethodAdmin::CompanyExpired(Call &call)
{
    // False is the result both for a company that has not expired and for a session without a
    // database.
    onLedgers(call, QStringLiteral("CompanyExpired"), false, [&](Ledgers &l, sql::SqlConnection &db) {
        return l.CompanyExpired(int(call.argInt(0)), servercalendar::Today(db));
    });
}

void TMethodAdmin::GetCustTotalCostLedger(Call &call)
{
    onLedgers(call, QStringLiteral("GetCustTotalCostLedger"), QVariant::fromValue(Currency()),
              [&](Ledgers &l, sql::SqlConnection &db) {
                  // Read anew on each call, so a changed adjustment applies from the next request
                  // on; the client has no argument for it.
                  const int adjust = servercalendar::ReadWorkingCalendar(db).iHijriAdjust;
                  return QVariant::fromValue(l.GetCustTotalCostLedger(
                      keyArg(call, 0), int(call.argInt(1)), int(call.argInt(2)), int(call.argInt(3)), adjust));
              });
}

void TMethodAdmin::GetComapanyTotalCostLedger(Call &call)
{
    onLedgers(call, QStringLiteral("GetComapanyTotalCostLedger"), QVariant::fromValue(Currency()),
              [&](Ledgers &l, sql::SqlConnection &db) {
                  const int adjust = servercalendar::ReadWorkingCalendar(db).iHijriAdjust;
                  return QVariant::fromValue(
                      l.GetComapanyTotalCostLedger(int(call.argInt(0)), int(call.argInt(1)), adjust));
              });
}

void TMethodAdmin::PublishLedgers(remote::ServerClassInfo &spec)
{
    using remote::in;
    const auto I = ValueType::Integer, C = ValueType::Currency, B = ValueType::Boolean;
    // The ledgers are posted only inside the money methods' transactions:
    // no method posts to them on a client's word. These methods run the
    // server's own statements.
    spec.statementsOfNextMethods(remote::Statements::Own)
        .method(QStringLiteral("RecalcCustLedger"), {in(C), in(ValueType::Variant)}, B, &TMethodAdmin::RecalcCustLedger)
        .method(QStringLiteral("CustBalance"), {in(C), in(I), in(I)}, C, &TMethodAdmin::CustBalance)
        .method(QStringLiteral("CustBalancef"), {in(C), in(I)}, C, &TMethodAdmin::CustBalancef)
        .method(QStringLiteral("CashAmount"), {}, C, &TMethodAdmin::CashAmount)
        .method(QStringLiteral("CashAmountDate"), {in(I)}, C, &TMethodAdmin::CashAmountDate)
        .method(QStringLiteral("DeleteVoucher"), {in(I), in(I)}, B, &TMethodAdmin::DeleteVoucher)
        .method(QStringLiteral("CheckReservations"), {}, ValueType::None, &TMethodAdmin::CheckReservations)
        .method(QStringLiteral("CompanyExpired"), {in(I)}, B, &TMethodAdmin::CompanyExpired)
        .method(QStringLiteral("GetCustTotalCostLedger"), {in(C), in(I), in(I), in(I)}, C,
                &TMethodAdmin::GetCustTotalCostLedger)
        .method(QStringLiteral("GetComapanyTotalCostLedger"), {in(I), in(I)}, C,
                &TMethodAdmin::GetComapanyTotalCostLedger);
}
