// The fixture of the reception lists (the front desk, today's follow-ups)
// against the application server on loopback: the session of the Admin user
// with no rights rows and default settings, English, the test's own
// connection to the database for reading rows back, and the screenshot of a
// screen in both languages.
#pragma once

#include "client/FreshServerClient.h"

#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "support/TestSupport.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <functional>

class ReceptionOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
        CurrentUser = TzSecUserInfo();
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        SetupData = TAppSetupDataRec();
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    void TearDown() override
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        UserPrivileges.clear();
        FreshServerClient::TearDown();
    }

    // The first value of the statement's first row, read directly.
    QVariant value(const QString &sql) const
    {
        const sql::SqlResult r = db->execute(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }

    // Saves "<unit>-en.png" and "<unit>-ar.png" of the screen `open` makes in
    // each language (it frees the screen), and checks the two differ.
    static void screenshotBothLanguages(const QString &unit, const std::function<QWidget *()> &open)
    {
        QImage images[2];
        for (const bool arabic : {false, true}) {
            Vel::SetAppRightToLeft(arabic);
            QWidget *screen = open();
            ASSERT_TRUE(screen);
            screen->show();
            QApplication::processEvents();
            images[arabic] = screen->grab().toImage();
            images[arabic].save(testsupport::screenshotFolder() + QLatin1Char('/') + unit
                                + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png")));
            delete screen;
        }
        Vel::SetAppRightToLeft(false);
        EXPECT_NE(images[0], images[1]);
    }

    std::shared_ptr<sql::SqlConnection> db;
};
