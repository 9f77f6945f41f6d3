// The fixture of the patient screens' tests: a fresh database made by the
// creation batch for every test (its seeded file types and nationalities,
// and two normal classes), the real server on a free
// loopback port, the client's data module logged in as Admin with every
// right, and a direct connection to the database file for setting up rows and
// checking what the screens stored. The settings the screens read start at
// their defaults (Gregorian calendar, no birth-date check).
#pragma once

#include "client/FreshServerClient.h"
#include "client/shared/CurrentAccount.h"
#include "client/shared/SetupData.h"
#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QTimer>
#include <functional>

class PatientsOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        UserPrivileges.clear();
        SetupData = TAppSetupDataRec{};
        wasRightToLeft = Vel::AppRightToLeft();
        Vel::SetAppRightToLeft(false);
        run(QStringLiteral("Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values "
                           "(1, 0, 'عادي', 'Normal'), (2, 0, 'مميز', 'Premium')"));
    }

    void TearDown() override
    {
        Vel::SetAppRightToLeft(wasRightToLeft);
        SetupData = TAppSetupDataRec{};
        dm.Disconnect();
        server.reset();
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
    qint64 whole(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = value(sql, params);
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().units() : v.toLongLong();
    }
    int patients() { return int(whole(QStringLiteral("Select Count(*) From Customers"))); }
    // A patient row written directly: number, file type, file number, Arabic and English name.
    void patient(qint64 custId, int fileType, int fileId, const QString &name, const QString &nameE = {},
                 const QString &phone = {}, bool active = true, int classId = 1)
    {
        run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Phone, "
                           "Is_active, Class_id, Reg_date, Birth_date, National_id) "
                           "Values (?, ?, ?, ?, ?, ?, ?, ?, 20240101, 19900615, 1)"),
            {custId, fileType, fileId, name, nameE.isEmpty() ? name : nameE, phone, active ? 1 : 0, classId});
    }

    // Runs `act` on the next modal dialog of type T once it is shown.
    template <class T> static void onModal(std::function<void(T &)> act, int tries = 200)
    {
        QTimer::singleShot(10, [act, tries] {
            if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget()))
                return act(*dialog);
            if (tries > 0)
                onModal<T>(act, tries - 1);
        });
    }

    std::shared_ptr<sql::SqlConnection> db;
    bool wasRightToLeft = false;
};
