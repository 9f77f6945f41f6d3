// The fixture of the master lists' tests: a database made by the creation
// batch once for the suite and copied for each test, the real application
// server on a free loopback port over the copy, the client's data module
// connected to it and logged in as Admin (every right), the client's own
// view of that user, the switches of the settings off, and a direct
// connection to the copy for setting up and checking rows.
#pragma once

#include "client/SeededClient.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "client/core/DataModule.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/VelLanguage.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>
#include <memory>

class MasterListsOnServer : public testsupport::SeededDatabaseCopy<MasterListsOnServer>
{
protected:
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranClient"));
        if (HasFatalFailure())
            return;
        server = MakeAppServer(file);
        QString error;
        ASSERT_TRUE(server->start(testsupport::TlsOptions(serverOptions), &error)) << error.toStdString();
        testsupport::ConnectAsAdmin(dm, server->tcpPort(), 20000, messages);
        if (HasFatalFailure())
            return;
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        CurrentUser.Parent_ID = 1;
        UserPrivileges.clear();
        SetupData.DHSwitchActive = false;
        SetupData.WaseelSwitchActive = false;
        wasRightToLeft = Vel::AppRightToLeft();
        Vel::SetAppRightToLeft(false);
    }

    void TearDown() override
    {
        Vel::SetAppRightToLeft(wasRightToLeft);
        UserPrivileges.clear();
        dm.Disconnect();
        server.reset();
    }

    // Gives the client's user exactly these rights on the screen key (bits: 1 open, 2 add, 4 edit, 8 delete).
    void allowOnly(const QString &key, int rights)
    {
        TzSecUsersFormPreviliges p;
        p.ScreenKey = key;
        p.CanOperate = rights & 1;
        p.CanAdd = rights & 2;
        p.CanEdit = rights & 4;
        p.CanDel = rights & 8;
        UserPrivileges = {p};
    }

    // What the server starts with besides TLS (a fixture sets allowPlain for
    // a proxy that talks plain to the server).
    remote::ServerOptions serverOptions;
    std::unique_ptr<remote::RemoteServer> server;
    RecordingMessageService messages;
    TDM dm;
    bool wasRightToLeft = false;
};
