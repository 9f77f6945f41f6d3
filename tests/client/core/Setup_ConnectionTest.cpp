// The setup dialog: it opens on the stored kind with only that option's
// panel enabled; Ok on a port nobody listens on shows the reason and keeps
// the dialog open; Ok on a live server closes it with Ok and stores the kind.
#include "support/TestSupport.h"
#include "client/core/Setup_Connection.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelRadioButton.h"
#include "support/TestTls.h"

#include <QTcpServer>
#include <gtest/gtest.h>

TEST(TSetupConnection, OpensOnTheStoredKindAndOkStoresOnlyAWorkingChoice)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    remote::RemoteServer server(std::make_shared<remote::ServerClassRegistry>());
    QString error;
    ASSERT_TRUE(server.start(testsupport::TlsOptions(), &error)) << error.toStdString();
    ConnectionIni stored;
    stored.type = coNetwork;
    stored.host = QStringLiteral("127.0.0.1");
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        stored.tcpPort = probe.serverPort();
    }
    ASSERT_TRUE(stored.write());
    RecordingMessageService messages;
    TDM dm;
    dm.TimeoutMs = 5000;

    TSetupConnection dialog(dm);
    EXPECT_TRUE(dialog.rrNetwork->isChecked());
    EXPECT_TRUE(dialog.rrNetwork->Control()->isEnabled());
    EXPECT_FALSE(dialog.rrLocal->Control()->isEnabled());
    EXPECT_FALSE(dialog.rrWeb->Control()->isEnabled());
    EXPECT_EQ(dialog.xHost2->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dialog.xHost3->text(), QStringLiteral("127.0.0.1"));

    dialog.btnOk->click();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

    dialog.xTCP2->setText(QString::number(server.tcpPort()));
    dialog.btnOk->click();
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    const ConnectionIni now = ConnectionIni::read(0, 0);
    EXPECT_EQ(now.type, coNetwork);
    EXPECT_EQ(now.tcpPort, server.tcpPort());
}
