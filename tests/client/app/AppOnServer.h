// The fixture of the whole client against the application server on
// loopback: the seeded database, every screen of the program registered,
// the client's settings pointing at the server, a direct connection to the
// database file, and the main window, started as a person starts it
// (TypedLogin.h). A test adds the users it logs in as.
#pragma once

#include "TypedLogin.h"
#include "client/SeededClient.h"
#include "client/app/ClientCommands.h"
#include "client/core/Client_Main_Form.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/PasswordHash.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <gtest/gtest.h>

class AppOnServer : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        ToolkitStart::run();
        StartServer();
        if (HasFatalFailure())
            return;
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterClientCommands();
            RegisterClientMainFormScreen();
        }
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        ConnectionIni ini;
        ini.tcpPort = server->tcpPort();
        ASSERT_TRUE(ini.write());
        dm.TimeoutMs = 10000;
        SetupData = TAppSetupDataRec();
        CurrentUser = TzSecUserInfo();
    }
    void TearDown() override
    {
        form.reset();
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
        CurrentUser = TzSecUserInfo();
    }
    void run(const QString &sql)
    {
        const sql::SqlResult r = db->execute(sql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
    // A user of group 1 with no administrative right.
    void addUser(int id, const QString &name, const QString &password)
    {
        run(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values "
                           "(%1, 1, '%2', '%3', 0)")
                .arg(id)
                .arg(name, PasswordHash::make(password, 1000)));
    }
    // The main window at `size` in the language asked, started with the
    // login typed as `name` and `password`.
    void startLoggedIn(bool arabic, QSize size, const QString &name, const QString &password,
                       QList<std::pair<QString, QString>> refusedFirst = {})
    {
        Vel::IniWriteValue(QStringLiteral("Global"), QStringLiteral("GUI"), arabic ? 1 : 0);
        form = std::make_unique<TClientMainForm>(dm);
        form->Timer->stop();
        form->EndProgram = [](int) {};
        form->resize(size);
        form->show();
        refusedFirst.append({name, password});
        apptest::StartTypingLogins(*form, refusedFirst);
        ASSERT_EQ(form->lastStartup(), TClientMainForm::StartupResult::Ready) << messages.lastText().toStdString();
    }

    std::unique_ptr<sql::SqlConnection> db;
    RecordingMessageService messages;
    TDM dm;
    std::unique_ptr<TClientMainForm> form;
};
