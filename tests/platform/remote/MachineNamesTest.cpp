// The names and addresses a new server certificate carries, against what Qt
// Network finds of the same machine.
#include "platform/remote/TlsIdentity.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSet>
#include <QSysInfo>
#include <gtest/gtest.h>

TEST(MachineNames, TheHostLocalhostAndEveryAddressOfAnInterfaceThatIsUpButLinkLocalOnes)
{
    QStringList names;
    QStringList addresses;
    remote::thisMachine(&names, &addresses);

    ASSERT_FALSE(names.isEmpty());
    const QString host = QSysInfo::machineHostName();
    if (!host.isEmpty()) {
        EXPECT_EQ(names.first(), host);
    }
    EXPECT_TRUE(names.contains(QStringLiteral("localhost")));
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(u' ').toStdString();

    QSet<QString> expected{QStringLiteral("127.0.0.1")};
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (!a.isLinkLocal())
            expected.insert(a.toString());
    }
    EXPECT_EQ(QSet<QString>(addresses.begin(), addresses.end()), expected) << addresses.join(u' ').toStdString();
    EXPECT_EQ(addresses.size(), expected.size());

    // Every one of them makes a certificate.
    remote::TlsIdentity made;
    QString error;
    EXPECT_TRUE(remote::makeSelfSignedIdentity(names, addresses, &made, &error)) << error.toStdString();
}
