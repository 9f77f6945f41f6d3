// The fixture of the laboratory and radiology screens' tests: the prints'
// fixture (a fresh seeded database, the real server on loopback, the client
// logged in as Admin with every right, the templates of the source tree and
// the print outputs recorded), a direct connection to the database file for
// setting rows up and checking what the screens stored, two doctors and a
// female patient born 14 months ago, and helpers that drive the screens'
// controls and answer their modal dialogs.
#pragma once

#include "client/reports/PrintsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "common/CurrentAccount.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/TveldbFixedDropList.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <QTimer>
#include <functional>

class DiagnosticsOnServer : public PrintsOnServer
{
protected:
    void SetUp() override
    {
        PrintsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = adminId;
        CurrentUser.User_name = QStringLiteral("Admin");
        run(QStringLiteral(
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (5, 'د. أحمد سالم', 'Dr. Ahmad Salem'), "
            "(6, 'د. منى علي', 'Dr. Mona Ali')"));
        run(QStringLiteral(
                "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Birth_date, Female, "
                "Is_active) Values (6001, 7, 121, 'هدى سعيد', 'Huda Saeed', ?, 1, 1)"),
            {bornMonthsAgo(14)});
    }

    void TearDown() override
    {
        CurrentUser = TzSecUserInfo{};
        PrintsOnServer::TearDown();
    }

    // The Integer date of a birth a whole number of months (of 30.4375
    // days) and a few days ago.
    static int bornMonthsAgo(int months)
    {
        const QDate d = QDate::currentDate().addDays(-qint64(months * 30.4375 + 3));
        return d.year() * 10000 + d.month() * 100 + d.day();
    }

    void run(const QString &sql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(sql, params);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(sql, params);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows.value(0).value(0);
    }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("Select Count(*) From %1 Where %2").arg(table, where)).toInt();
    }
    // A user right: the key with the four flags Open, Add, Edit, Delete.
    static void allow(const char *key, bool open, bool add, bool edit, bool del)
    {
        UserPrivileges.append({QString::fromLatin1(key), {}, {}, open, add, edit, del});
    }

    // A screen that exists once, run by name: without the Open right of
    // `key` the shared refusal and no window; with the Open right alone one
    // window named `objectName`, which the run of `again` brings forward
    // instead of opening a second. The user keeps the Open right alone.
    void expectOneWindowUnderTheOpenRight(const char *key, const QString &command, const QString &again,
                                          const QString &objectName)
    {
        RegisterDiagnosticsCommands();
        UserPrivileges.clear();
        allow(key, false, true, true, true);
        RunGuarded([&] { RunCommand(command); });
        EXPECT_EQ(FindOpenForm(objectName), nullptr);
        EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));

        UserPrivileges.clear();
        allow(key, true, false, false, false);
        RunGuarded([&] { RunCommand(command); });
        QWidget *shown = FindOpenForm(objectName);
        ASSERT_NE(shown, nullptr);
        RunGuarded([&] { RunCommand(again); });
        EXPECT_EQ(FindOpenForm(objectName), shown); // brought forward, not a second one
        delete shown;
    }

    // Chooses the item of `code` in a drop list as the user would.
    static void choose(TveldbFixedDropList *list, int code)
    {
        const QString prefix = QString::number(code) + u':';
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemText(i).startsWith(prefix)) {
                list->setCurrentIndex(i);
                emit list->activated(i);
                return;
            }
        }
        ADD_FAILURE() << "no item " << code;
    }

    // Runs `act` on the next modal dialog of type T once it is shown.
    template <class T>
    static void onModal(std::function<void(T &)> act, int tries = 400)
    {
        QTimer::singleShot(10, [act, tries] {
            if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget()))
                return act(*dialog);
            if (tries > 0)
                onModal<T>(act, tries - 1);
        });
    }

    // The top-level windows of type T.
    template <class T>
    static int windowsOf()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<T *>(w) && !w->testAttribute(Qt::WA_WState_Hidden) && w->isVisible())
                ++n;
        return n;
    }

    std::shared_ptr<sql::SqlConnection> db;
};
