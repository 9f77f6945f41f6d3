// The fixture of the patient screens' tests: the master lists' fixture (a
// copy of the seeded database for each test with its file types and
// nationalities, the real server over it, the client logged in as Admin with
// every right, a direct connection for setting up and checking rows), two
// normal classes, the settings the screens read at their defaults
// (Gregorian calendar, no birth-date check), and helpers for patient rows and
// the modal dialogs the screens open.
#pragma once

#include "client/MasterListsOnServer.h"
#include "platform/base/Currency.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QTimer>
#include <functional>

class PatientsOnServer : public MasterListsOnServer
{
protected:
    void SetUp() override
    {
        MasterListsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        SetupData = TAppSetupDataRec{};
        run(QStringLiteral("Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values "
                           "(1, 0, 'عادي', 'Normal'), (2, 0, 'مميز', 'Premium')"));
    }

    void TearDown() override
    {
        SetupData = TAppSetupDataRec{};
        MasterListsOnServer::TearDown();
    }

    using MasterListsOnServer::run;
    // One statement with bound values.
    void run(const QString &sql, const QVariantList &params)
    {
        const sql::SqlResult r = db->execute(sql, params);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
    // A whole number of the database, money or not.
    qint64 whole(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = value(sql, params);
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().units() : v.toLongLong();
    }
    int patients() { return count(QStringLiteral("Customers")); }
    // A patient row written directly: number, file type, file number, Arabic and English name.
    void patient(qint64 custId, int fileType, int fileId, const QString &name, const QString &nameE = {},
                 const QString &phone = {}, bool active = true, int classId = 1)
    {
        run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Phone, "
                           "Is_active, Class_id, Reg_date, Birth_date, National_id) "
                           "Values (?, ?, ?, ?, ?, ?, ?, ?, 20240101, 19900615, 1)"),
            {custId, fileType, fileId, name, nameE.isEmpty() ? name : nameE, phone, active ? 1 : 0, classId});
    }

    // Shows the screen, saves its picture as "<name>-ar.png" or "-en.png" in
    // the screenshot folder and checks its direction.
    static void shoot(QWidget &screen, const char *name, bool arabic)
    {
        screen.show();
        const QImage image = screen.grab().toImage();
        EXPECT_TRUE(image.save(testsupport::screenshotFolder()
                               + QStringLiteral("/%1-%2.png").arg(QLatin1String(name), arabic ? "ar" : "en")));
        EXPECT_EQ(screen.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight) << name;
    }

    // Runs `act` on the next modal dialog of type T once it is shown (looking
    // every 10 ms for up to 10 s).
    template <class T>
    static void onModal(std::function<void(T &)> act, int tries = 1000)
    {
        QTimer::singleShot(10, [act, tries] {
            if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget()))
                return act(*dialog);
            if (tries > 0)
                onModal<T>(act, tries - 1);
        });
    }
};
