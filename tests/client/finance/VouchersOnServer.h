// The fixture of the finance screens against the application server on
// loopback: a patient with his invoices, the settings cache as a fresh
// login leaves it, the database read directly for exact money, the ledgers'
// month rows, and users whose rights the server binds at their login. The
// working calendar is Gregorian unless a fixture names another: its days and
// ledger months are then written in that calendar.
#pragma once

#include "client/FreshServerClient.h"

#include "client/core/RemoteCallError.h"
#include "common/AccountText.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "support/WorkingCalendars.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace financetest {

inline Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

inline Currency moneyOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (!v.isValid() || v.isNull())
        return Currency();
    return Currency::parse(v.toString()).value_or(Currency::fromRaw(-1));
}

inline TzSecUsersFormPreviliges right(const char *key, bool open, bool add, bool edit, bool del)
{
    TzSecUsersFormPreviliges p;
    p.ScreenKey = QString::fromLatin1(key);
    p.CanOperate = open;
    p.CanAdd = add;
    p.CanEdit = edit;
    p.CanDel = del;
    return p;
}

// A month of the ledgers: the month's own debits and credits.
struct Month
{
    Currency debits, credits;
    friend bool operator==(const Month &, const Month &) = default;
};

inline std::ostream &operator<<(std::ostream &out, const Month &m)
{
    return out << "{" << m.debits.toString(2).toStdString() << ", " << m.credits.toString(2).toStdString() << "}";
}

class VouchersOnServer : public FreshServerClient
{
protected:
    static constexpr int Patient = 1001;

    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        SetupData.UseHijri = calendar().hijri;
        SetupData.iHijriAdjust = calendar().adjust;
        CurrentUser = TzSecUserInfo();
        UserPrivileges.clear();
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into FileTypes Values (7, 'عام', 'General')",
            "Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values (3, 0, 'ذهبية', 'Gold')",
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, Class_id, "
            "Debits, Credits, Is_active) Values (1001, 7, 10, 'أحمد علي', 'Ahmad Ali', 1, 3, 0, 0, 1), "
            "(1002, 7, 11, 'سعيد', 'Saeed', 1, 0, 0, 0, 1)",
            "Delete From Settings Where Setting_id In (146, 147)",
            moneytest::CalendarSettingsSql(calendar()),
        }));
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        today = QDate::currentDate();
    }

    // The working calendar of the test.
    virtual moneytest::Calendar calendar() const { return {"Gregorian", false, 0}; }

    void TearDown() override
    {
        // Windows a test left open go before the server does.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_DeleteOnClose) && w->isVisible())
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreshServerClient::TearDown();
    }

    // An invoice of the patient: net Total_cost - Co_disc - Pat_disc, paid Amount.
    void invoice(int billType, int billId, const char *total, const char *amount, int custId = Patient,
                 bool deleted = false, const char *coDisc = "0", const char *patDisc = "0", int date = 0)
    {
        if (date == 0)
            date = intDate(today);
        store({QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Duty_type, Doctor_id, "
                              "Clinic_id, Cust_id, Total_Cost, Co_disc, Pat_disc, Amount, Deleted) Values "
                              "(%1, %2, %3, 900, 1, 4, 5, %4, %5, %6, %7, %8, %9)")
                   .arg(billType)
                   .arg(billId)
                   .arg(date)
                   .arg(custId)
                   .arg(QString::fromLatin1(total), QString::fromLatin1(coDisc), QString::fromLatin1(patDisc),
                        QString::fromLatin1(amount))
                   .arg(deleted ? 1 : 0)
                   .toUtf8()
                   .constData()});
    }

    // Posts an invoice's debit to the patient's ledger, as its save does.
    void debit(int custId, const char *amount, QDate on = {})
    {
        const int date = intDate(on.isValid() ? on : today);
        ASSERT_NO_FATAL_FAILURE(
            post([&](Ledgers &l) { return l.UpdateCustLedger(custId, date, money(amount), Currency()); }));
    }

    QVariant value(const QString &tsql) const
    {
        const sql::SqlResult r = db->execute(tsql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    Currency amountOf(int billType, int billId) const
    {
        return moneyOf(value(QStringLiteral("Select Amount From Bills_a Where Bill_type = %1 And Bill_id = %2")
                                 .arg(billType)
                                 .arg(billId)));
    }
    Month custMonth(int custId, QDate month) const
    {
        const int date = intDate(month);
        const sql::SqlResult r = db->execute(
            QStringLiteral("Select Trans_debits, Trans_credits From Cust_ledger Where Cust_id = %1 And Year_id = %2 "
                           "And Month_id = %3")
                .arg(custId)
                .arg(date / 10000)
                .arg(date / 100 % 100));
        return r.rows.isEmpty() ? Month{} : Month{moneyOf(r.rows[0][0]), moneyOf(r.rows[0][1])};
    }
    Month cashMonth(QDate month) const
    {
        const int date = intDate(month);
        const sql::SqlResult r = db->execute(
            QStringLiteral("Select Trans_debits, Trans_credits From Cash_ledger Where Year_id = %1 And Month_id = %2")
                .arg(date / 10000)
                .arg(date / 100 % 100));
        return r.rows.isEmpty() ? Month{} : Month{moneyOf(r.rows[0][0]), moneyOf(r.rows[0][1])};
    }
    Currency patientCredits(int custId = Patient) const
    {
        return moneyOf(value(QStringLiteral("Select Credits From Customers Where Cust_id = %1").arg(custId)));
    }
    Currency patientDebits(int custId = Patient) const
    {
        return moneyOf(value(QStringLiteral("Select Debits From Customers Where Cust_id = %1").arg(custId)));
    }
    int voucherCount(int kind) const
    {
        return value(QStringLiteral("Select Count(*) From Vouchers Where Trans_type = %1").arg(kind)).toInt();
    }
    // The working calendar's date of a day.
    int intDate(QDate d) const { return moneytest::DayIn(calendar(), Vel::QDateToIntDate(d)); }
    // The first day of the working calendar's month after today's.
    QDate nextMonth() const
    {
        const int first = Vel::IncIntDateMonths(intDate(today) / 100 * 100 + 1, 1);
        return Vel::IntDateToQDate(Vel::GregorianDayOf(first, calendar().adjust));
    }

    // Stores the account with its rights, gives it a password, logs the
    // client's session in as that user (the server binds its rights at the
    // login) and makes it the client's current user.
    void loginAs(int id, const char *name, const UserPrivilegeList &rights)
    {
        // Accounts are kept by a user who may edit users.
        ASSERT_TRUE(
            dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")));
        TzSecUserInfo user;
        user.User_id = id;
        user.User_name = QString::fromLatin1(name);
        user.Parent_ID = 1;
        const auto texts = UserInfoToText(user, rights);
        ASSERT_TRUE(texts);
        ASSERT_TRUE(dm.UserSecurityClient()->UpdateAccountInfo(id, Vel::EncodeUrlLetters(texts->userText),
                                                               Vel::EncodeUrlLetters(texts->rightsText)));
        ASSERT_TRUE(db->execute(QStringLiteral("Update secUsers Set Parent_id = 1 Where User_id = ?"), {id}).ok);
        ASSERT_TRUE(dm.UserSecurityClient()->SetUserPassword(id, Vel::EncodeUrlLetters(u"pw-1234")));
        QString userText, rightsText;
        dm.UserSecurityClient()->GetUserInfo(id, &userText, &rightsText);
        const TextResult u = Vel::DecodeUrlLetters(userText);
        const TextResult r = Vel::DecodeUrlLetters(rightsText);
        ASSERT_TRUE(u.ok() && r.ok());
        ASSERT_TRUE(dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(QString::fromLatin1(name)),
                                                        Vel::EncodeUrlLetters(u"pw-1234")));
        LoadAccountInfo(u.text, r.text, CurrentUser);
        ASSERT_EQ(CurrentUser.User_id, id);
    }

    // Runs `answer` on the first modal dialog of type T once it is shown.
    template <class T>
    static void whenModal(std::function<void(T &)> answer, int tries = 250)
    {
        QTimer::singleShot(20, [answer, tries] {
            if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget())) {
                answer(*dialog);
                return;
            }
            if (tries > 0)
                whenModal<T>(answer, tries - 1);
        });
    }

    std::unique_ptr<sql::SqlConnection> db;
    QDate today;
};

} // namespace financetest
