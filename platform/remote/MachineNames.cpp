// The machine's names and addresses for its certificate, from the system's
// own calls: the host name, the resolver's domain, the interfaces' addresses.
#include "TlsIdentity.h"

#include <QFile>
#include <QSysInfo>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace remote {

namespace {

// The resolver's own domain: LOCALDOMAIN's first entry, else that of the last
// "domain" or "search" line of its settings, else what follows the host
// name's first dot.
QString localDomain(const QString &host)
{
    // simplified() folds runs of blanks first, so "  a.example   b.example" gives "a.example" and
    // not an empty first section.
    const QString fromEnvironment = qEnvironmentVariable("LOCALDOMAIN").simplified().section(QLatin1Char(' '), 0, 0);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString domain;
    QFile settings(QStringLiteral("/etc/resolv.conf"));
    if (settings.open(QIODevice::ReadOnly)) {
        // Each matching line overwrites the one before, so the last wins, and of its entries the
        // first is taken: "search a.example b.example" gives "a.example".
        for (const QByteArray &line : settings.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && (words[0] == "domain" || words[0] == "search"))
                domain = QString::fromLatin1(words[1]);
        }
    }
    if (domain.isEmpty() && host.contains(QLatin1Char('.')))
        domain = host.section(QLatin1Char('.'), 1);
    // A lone "." names the DNS root, which adds nothing to a host name, so it counts as no domain.
    return domain == QLatin1String(".") ? QString() : domain;
}

// The address as text, or an empty string for one to leave out: link-local addresses and families
// other than IPv4 and IPv6.
QString addressText(const sockaddr *a)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a->sa_family == AF_INET) {
        const in_addr &v4 = reinterpret_cast<const sockaddr_in *>(a)->sin_addr;
        if ((ntohl(v4.s_addr) & 0xffff0000u) == 0xa9fe0000u) // 169.254.0.0/16
            return QString();
        return QString::fromLatin1(::inet_ntop(AF_INET, &v4, text, sizeof text));
    }
    if (a->sa_family == AF_INET6) {
        const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr;
        if (IN6_IS_ADDR_LINKLOCAL(&v6))
            return QString();
        return QString::fromLatin1(::inet_ntop(AF_INET6, &v6, text, sizeof text));
    }
    return QString();
}

} // namespace

void thisMachine(QStringList *names, QStringList *addresses)
{
    names->clear();
    addresses->clear();
    const QString host = QSysInfo::machineHostName();
    if (!host.isEmpty())
        names->append(host);
    const QString domain = localDomain(host);
    // Host "box" with domain "corp.example" adds "box.corp.example"; a host already ending in
    // ".corp.example" is not extended twice.
    if (!host.isEmpty() && !domain.isEmpty() && !host.endsWith(QLatin1Char('.') + domain))
        names->append(host + QLatin1Char('.') + domain);
    names->append(QStringLiteral("localhost"));
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs *i = interfaces; i; i = i->ifa_next) {
            // getifaddrs() may list an interface without an address, so the pointer is tested
            // before addressText() reads its family.
            if (!i->ifa_addr || !(i->ifa_flags & IFF_UP))
                continue;
            const QString a = addressText(i->ifa_addr);
            if (!a.isEmpty() && !addresses->contains(a))
                addresses->append(a);
        }
        ::freeifaddrs(interfaces);
    }
    // Covers a failed getifaddrs() and a loopback interface that is down, so the list is never
    // empty.
    if (!addresses->contains(QStringLiteral("127.0.0.1")))
        addresses->append(QStringLiteral("127.0.0.1"));
}

} // namespace remote
