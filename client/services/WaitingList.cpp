// Waiting-list entries over the data-access routines.
#include "client/services/WaitingList.h"

#include "client/core/CommonClient.h"
#include "common/CurrentAccount.h"
#include "common/SqlText.h"
#include "toolkit/core/VelDates.h"

#include <QDate>
#include <QTime>

namespace {

// Puts patients on the day's waiting list by building SQL text and handing it to the remote data
// routines. An addition first looks up the patient's row for today. If there is one, only its
// state and user are updated; otherwise a day counter and a WaitingId are fetched and one row is
// inserted. The overload with separate arguments packs them into a WaitListEntry and takes the
// same path.
QString digit(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString num(int value)
{
    return QString::number(value);
}

// Goes through the answer's text, not its variant type. An empty or unparsable answer becomes
// zero, which AddToWaitingList reads as no entry found.
Currency currencyOf(const QVariant &answer)
{
    return Currency::parse(answer.toString().trimmed()).value_or(Currency());
}
} // namespace

// The values are matched to the columns by position, so a column added to the list needs its value
// at the same place in the chain. IsReturn, Booking_Id and ReferredBy are written as fixed zeros.
QString WaitListInsertSql(const WaitListEntry &e, Currency waitingId, int counter, int insertTime, int insertDate,
                          int userId)
{
    return QStringLiteral("  Insert Into  [Wait_List]([WaitingId] , [Doctor_id] , [Clinic_id] , [Cust_id] , "
                          "[Counter] , [IsReturn] , [IsRad] , [IsLab] , [IsDoc] , [Bill_id] , [Booking_Id] , "
                          "[State] , [MoreData] , [ReferredBy] , [InsertTime] , [InsertDate] , [ManId],Bill_type)"
                          "  Values (")
           + waitingId.toPlainString() + QStringLiteral(" ,") + num(e.doctorId) + QStringLiteral(" , ")
           + num(e.clinicId) + QStringLiteral(" ,") + e.custId.toPlainString() + QStringLiteral(" ,") + num(counter)
           + QStringLiteral(" , 0 , ") + digit(e.isRad) + QStringLiteral(" ,") + digit(e.isLab) + QStringLiteral(" ,")
           + digit(e.isDoc) + QStringLiteral(" , ") + num(e.billId) + QStringLiteral(" ,0 , ") + num(e.state)
           + QStringLiteral(" , ") + SqlText::quoted(e.moreData) + QStringLiteral(" , 0 , ") + num(insertTime)
           + QStringLiteral(", ") + num(insertDate) + QStringLiteral(" , ") + num(userId) + u',' + num(e.billType)
           + u')';
}

Currency AddToWaitingList(const WaitListEntry &entry)
{
    // Entries carry the Gregorian day whatever the working calendar; the
    // waiting lists turn their shown day into that day.
    const int today = Vel::QDateToIntDate(QDate::currentDate());
    // Shared by the look-up and the counter, so that both work on today's rows only.
    const QString todays = QStringLiteral("InsertDate=") + num(today);
    const Currency existing =
        currencyOf(RemoteDLookup(QStringLiteral("Wait_List"), QStringLiteral("WaitingId"),
                                 todays + QStringLiteral(" and Cust_ID=") + entry.custId.toPlainString()));
    if (existing > Currency()) {
        // Only the state and the user are written to an existing row; the bill, doctor, clinic,
        // flags and text of the new entry are dropped.
        SetWaitingState(existing, entry.state, CurrentUser.User_id);
        return existing;
    }
    const int counter = RemoteNextId(QStringLiteral("Wait_List"), QStringLiteral("Counter"), todays).toInt();
    // The empty criteria make this number run over the whole table, whereas the counter above is
    // filtered to today and so starts again each day.
    const Currency waitingId =
        currencyOf(RemoteNextId(QStringLiteral("Wait_List"), QStringLiteral("WaitingId"), QString()));
    const QTime now = QTime::currentTime();
    const QString insert =
        WaitListInsertSql(entry, waitingId, counter, Vel::QTimeToIntTime(now), today, CurrentUser.User_id);
    return RemoteExec(insert) ? waitingId : Currency();
}

// The three flags are adjacent bools in the order doc, lab, rad, and the clinic comes before the
// doctor. Swapped arguments still compile, so check the order at each call.
Currency AddToWaitingList(int state, int billId, int billType, const QString &moreData, bool isDoc, bool isLab,
                          bool isRad, Currency custId, int clinicId, int doctorId)
{
    WaitListEntry e;
    e.state = state;
    e.billId = billId;
    e.billType = billType;
    e.moreData = moreData;
    e.isDoc = isDoc;
    e.isLab = isLab;
    e.isRad = isRad;
    e.custId = custId;
    e.clinicId = clinicId;
    e.doctorId = doctorId;
    return AddToWaitingList(e);
}

bool SetWaitingState(Currency waitingId, int state, int userId)
{
    return RemoteExec(QStringLiteral("Update Wait_List set [State]=") + num(state) + QStringLiteral(" , ManId =")
                      + num(userId) + QStringLiteral(" where WaitingId=") + waitingId.toPlainString());
}
