// The layering of domain/: its libraries link Qt Core, platform_base and each
// other only (no widgets, network or database), and its files include nothing
// of client/, server/, toolkit/ or the other platform layers, no Qt header
// outside Qt Core and no third-party header. The server, and common/ (the
// code both programs share), include and link nothing of client/, and the
// server's parts (its folders) include and link the lower parts only.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Why the include line `line` of a file in `folder` breaks the layering;
// empty when it does not. `qtCoreHeaders` is Qt Core's header folder.
QString includeFault(const QString &line, const QString &folder, const QString &qtCoreHeaders)
{
    // The first group keeps the opening delimiter, which tells a quoted include from an angled
    // one, and the second the name. The pattern is anchored to the line's start, so an include
    // behind a // is not matched, while spaces around the # are allowed.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    const QRegularExpressionMatch m = include.match(line);
    if (!m.hasMatch())
        return {};
    const QString name = m.captured(2);
    if (m.captured(1) == QLatin1String("\"")) {
        if (name.startsWith(QLatin1String("domain/")) || name.startsWith(QLatin1String("platform/base/")))
            return {};
        // A bare name counts as allowed only if that file lies beside the including one. A name
        // such as NotThere.h, or a path into another layer, falls through to the fault below.
        if (!name.contains(QLatin1Char('/')) && QFile::exists(folder + QLatin1Char('/') + name))
            return {};
        return QStringLiteral("includes \"%1\"").arg(name);
    }
    if (name.startsWith(QLatin1Char('Q'))) {
        // Drops the seven characters of "QtCore/", so <QtCore/QDate> and <QDate> are judged alike.
        // <QtWidgets/QLabel> keeps its slash and is refused for it.
        const QString bare = name.startsWith(QLatin1String("QtCore/")) ? name.mid(7) : name;
        // No list of allowed classes is kept: the header must exist in Qt Core's folder. QString
        // does, while QWidget belongs to another module and does not.
        if (!bare.contains(QLatin1Char('/')) && QFile::exists(qtCoreHeaders + QLatin1Char('/') + bare))
            return {};
        return QStringLiteral("includes <%1>, which is not Qt Core's").arg(name);
    }
    // Standard C++ headers have neither a dot nor a slash in their names, so <optional> passes and
    // <sqlite3.h> does not. The C forms such as <stdint.h> are refused by the same rule; <cstdint>
    // is the form to use.
    if (name.contains(QLatin1Char('.')) || name.contains(QLatin1Char('/')))
        return QStringLiteral("includes <%1>, which is not the standard library's").arg(name);
    return {};
}

// Asks the Qt library in use where its headers lie, so the include check needs the development
// headers on the machine that runs the tests.
QString qtCoreHeaders()
{
    return QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtCore");
}

// Tries the check on known lines first, because a check that found no fault anywhere would let the
// scan of the real files pass unnoticed.
TEST(DomainLayering, TheIncludeCheckTellsAllowedFromForbidden)
{
    // A real folder is needed: the row with the bare InvoiceLines.h passes only because that file
    // exists here. The macro must be a string literal, as it is joined to the text after it at
    // compile time.
    const QString folder = QStringLiteral(HALVORAN_SOURCE_DIR "/domain/billing");
    const struct
    {
        const char *line;
        bool allowed;
    } cases[] = {
        {"#include \"domain/finance/MoneyRefusal.h\"", true},
        {"#include \"platform/base/Currency.h\"", true},
        {"#include \"InvoiceLines.h\"", true},
        {"#include <QString>", true},
        {"#include <QtCore/QDate>", true},
        {"#include <optional>", true},
        {"#include <cstdint>", true},
        {"// #include <QWidget> in a comment", true},
        {"#include \"client/core/CommonClient.h\"", false},
        {"#include \"server/money/Ledgers.h\"", false},
        {"#include \"toolkit/core/VelDates.h\"", false},
        {"#include \"platform/sql/SqlConnection.h\"", false},
        {"#include \"platform/remote/RemoteCall.h\"", false},
        {"#include \"NotThere.h\"", false},
        {"#include <QWidget>", false},
        {"#include <QTcpSocket>", false},
        {"#include <QSqlQuery>", false},
        {"#include <QImage>", false},
        {"#include <QtWidgets/QLabel>", false},
        {"#include <sqlite3.h>", false},
    };
    // With a wrong header folder every Qt include would look forbidden. Stopping here with the
    // folder printed shows the real cause instead of many misleading faults.
    ASSERT_TRUE(QFile::exists(qtCoreHeaders() + QStringLiteral("/QString"))) << qtCoreHeaders().toStdString();
    for (const auto &c : cases)
        EXPECT_EQ(includeFault(QString::fromLatin1(c.line), folder, qtCoreHeaders()).isEmpty(), c.allowed) << c.line;
}

// Faults are reported with EXPECT, so one run lists every offending line, whereas a file that
// can't be opened ends the test.
TEST(DomainLayering, NoFileOfDomainIncludesAnotherLayer)
{
    const QString root = QStringLiteral(HALVORAN_SOURCE_DIR "/domain");
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        int number = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            ++number;
            // The file's own folder is passed, not the root, so that bare names are looked up
            // beside the file that includes them.
            const QString fault = includeFault(QString::fromUtf8(line), it.fileInfo().absolutePath(), qtCoreHeaders());
            // Six is the length of "domain", the end of the root, so the message shows a path
            // starting with domain/ and then the line number counted from 1.
            EXPECT_TRUE(fault.isEmpty()) << path.mid(root.size() - 6).toStdString() << ":" << number << " "
                                         << fault.toStdString();
        }
    }
    // An empty or wrongly placed folder would yield no faults and pass, so at least one file must
    // have been read.
    EXPECT_GT(files, 0);
}

TEST(DomainLayering, DomainLibrariesLinkQtCorePlatformBaseAndEachOtherOnly)
{
    // The links file holds a line for each library: its name, a colon, then the linked names
    // separated by spaces.
    QFile file(QStringLiteral(DOMAIN_LINKS_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << DOMAIN_LINKS_FILE;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A fixed count, so a library added to or dropped from the list has to be acknowledged here.
    ASSERT_EQ(lines.size(), 4);
    for (const QString &line : lines) {
        const QString library = line.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so the colons inside Qt6::Core stay intact.
        const QStringList links = line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_TRUE(links.contains(QStringLiteral("platform_base"))) << line.toStdString();
        for (const QString &link : links) {
            // The other domain libraries are recognised by their prefix, so a new one needs that
            // prefix to be accepted as a link.
            const bool allowed = link == QLatin1String("platform_base") || link == QLatin1String("Qt6::Core")
                                 || link.startsWith(QLatin1String("domain_"));
            EXPECT_TRUE(allowed) << library.toStdString() << " links " << link.toStdString();
        }
    }
}

// Each line of a file of `root`'s folders that includes client/ code.
QStringList clientIncludes(const QString &root)
{
    // Matches quoted includes whose path starts with client/; the anchor at the line's start
    // leaves commented-out ones alone.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"client/)"));
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file goes into the result like a fault, so the caller's test fails
            // rather than passing over a file that was not checked.
            found << path + QStringLiteral(": unreadable");
            continue;
        }
        int number = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            ++number;
            if (include.match(QString::fromUtf8(line)).hasMatch())
                found << QStringLiteral("%1:%2 %3").arg(path).arg(number).arg(QString::fromUtf8(line));
        }
    }
    return found;
}

TEST(ServerLayering, TheServerAndTheSharedCodeIncludeNothingOfTheClient)
{
    for (const char *folder : {"/server", "/common"}) {
        const QString root = QStringLiteral(HALVORAN_SOURCE_DIR) + QString::fromLatin1(folder);
        // Scanning a folder that does not exist finds nothing, which would look like success, so
        // its existence is required first.
        ASSERT_TRUE(QDir(root).exists()) << folder;
        const QStringList found = clientIncludes(root);
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ServerLayering, TheServerAndTheSharedCodeLinkNothingOfTheClient)
{
    QFile file(QStringLiteral(SERVER_LINKS_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << SERVER_LINKS_FILE;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line is expected for each of four libraries; a change in their number must be made here
    // as well.
    ASSERT_EQ(lines.size(), 4);
    for (const QString &line : lines) {
        const QStringList links = line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A library without links would skip the loop below and pass without anything having been
        // compared.
        EXPECT_FALSE(links.isEmpty()) << line.toStdString();
        for (const QString &link : links)
            EXPECT_FALSE(link.startsWith(QLatin1String("client_"))) << line.toStdString();
    }
}

// The server's parts, a folder of server/ and a library each: the folders a
// part's files may include (and its library link), the lower parts only.
// Security and the database's care need nothing of the services; money needs
// nothing of them, its published class TMoneyService being its own.
const QHash<QString, QStringList> &serverPartsBelow()
{
    // The lists are complete in themselves: a lookup does not follow them further down, so a part
    // must name every part it may reach. Patients lists contracts, and core, security, money and
    // services besides. Parts that do not list each other, such as database and money, may not
    // include each other in either direction. The table is built on first use and shared by the
    // include and link checks.
    static const QHash<QString, QStringList> below{
        {QStringLiteral("core"), QStringList()},
        {QStringLiteral("security"), {QStringLiteral("core")}},
        {QStringLiteral("database"), {QStringLiteral("core"), QStringLiteral("security")}},
        {QStringLiteral("money"), {QStringLiteral("core"), QStringLiteral("security")}},
        {QStringLiteral("services"), {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("money")}},
        {QStringLiteral("services/masterdata"),
         {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("money"), QStringLiteral("services")}},
        {QStringLiteral("services/contracts"),
         {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("money"), QStringLiteral("services")}},
        {QStringLiteral("services/patients"),
         {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("money"), QStringLiteral("services"),
          QStringLiteral("services/contracts")}},
        {QStringLiteral("services/diagnostics"),
         {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("money"), QStringLiteral("services")}},
        {QStringLiteral("startup"),
         {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("database"), QStringLiteral("money"),
          QStringLiteral("services"), QStringLiteral("services/masterdata"), QStringLiteral("services/contracts"),
          QStringLiteral("services/patients"), QStringLiteral("services/diagnostics")}},
        {QStringLiteral("ui"),
         {QStringLiteral("core"), QStringLiteral("security"), QStringLiteral("database"), QStringLiteral("money"),
          QStringLiteral("services"), QStringLiteral("services/masterdata"), QStringLiteral("services/contracts"),
          QStringLiteral("services/patients"), QStringLiteral("services/diagnostics"), QStringLiteral("startup")}},
    };
    return below;
}

// Why the include line `line` of a file of the server's folder `folder`
// (relative to server/) breaks the parts' order; empty when it does not.
// A bare name is a file beside the including one.
QString serverPartFault(const QString &line, const QString &folder)
{
    // The group is greedy and takes everything up to the last slash, so
    // "server/services/contracts/ContractClasses.h" gives services/contracts and not just
    // services.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"server/(.+)/[^/]+")"));
    const QRegularExpressionMatch m = include.match(line);
    // Includes of other layers, bare names and files of the same folder don't concern the order of
    // the parts and pass here.
    if (!m.hasMatch() || m.captured(1) == folder)
        return {};
    // An unknown folder yields an empty list, so for it an include of any other part is a fault.
    if (!serverPartsBelow().value(folder).contains(m.captured(1)))
        return QStringLiteral("server/%1 may not include server/%2").arg(folder, m.captured(1));
    return {};
}

// The rows cover both directions of the order: startup may include a service, but services may not
// include startup. The domain/ row passes because this check judges server/ paths alone.
TEST(ServerLayering, ThePartsCheckTellsAllowedFromForbidden)
{
    const struct
    {
        const char *folder;
        const char *line;
        bool allowed;
    } cases[] = {
        {"money", "#include \"server/security/UserRights.h\"", true},
        {"money", "#include \"server/core/WriteTransaction.h\"", true},
        {"money", "#include \"server/money/Ledgers.h\"", true},
        {"money", "#include \"Ledgers.h\"", true},
        {"money", "#include \"domain/billing/InvoiceLines.h\"", true},
        {"services/patients", "#include \"server/services/contracts/ContractClasses.h\"", true},
        {"startup", "#include \"server/services/diagnostics/DiagnosticsService.h\"", true},
        {"ui", "#include \"server/startup/ServerStartup.h\"", true},
        {"money", "#include \"server/services/DataOperation.h\"", false},
        {"security", "#include \"server/money/PatientFigures.h\"", false},
        {"security", "#include \"server/services/MethodAdmin.h\"", false},
        {"database", "#include \"server/services/patients/PatientStore.h\"", false},
        {"core", "#include \"server/security/UserRights.h\"", false},
        {"services/contracts", "#include \"server/services/patients/PatientStore.h\"", false},
        {"services", "#include \"server/startup/AppServer.h\"", false},
        {"startup", "#include \"server/ui/ServerProgram.h\"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(serverPartFault(QString::fromLatin1(c.line), QString::fromLatin1(c.folder)).isEmpty(), c.allowed)
            << c.folder << ": " << c.line;
}

TEST(ServerLayering, EveryFileOfTheServerIsInAPartAndIncludesOnlyTheLowerParts)
{
    const QString root = QStringLiteral(HALVORAN_SOURCE_DIR "/server");
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra one skips the slash after the root, giving a key of the table such as
        // services/patients. For a file directly in server/ the result is empty, which is no key,
        // so it is reported as belonging to no part.
        const QString folder = it.fileInfo().absolutePath().mid(root.size() + 1);
        // A new folder under server/ fails here until it is entered in the table, which forces a
        // decision about its place in the order.
        EXPECT_TRUE(serverPartsBelow().contains(folder)) << path.toStdString() << " is in no part's folder";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        int number = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            ++number;
            const QString fault = serverPartFault(QString::fromUtf8(line), folder);
            // The six characters kept from the root are "server", so the message starts with
            // server/.
            EXPECT_TRUE(fault.isEmpty()) << path.mid(root.size() - 6).toStdString() << ":" << number << " "
                                         << fault.toStdString();
        }
    }
    // The high bound catches a scan that reached only a fraction of the server, not just one that
    // found nothing.
    EXPECT_GT(files, 100);
}

TEST(ServerLayering, EachPartsLibraryLinksOnlyTheLowerParts)
{
    // Translates library names into the table's folders. The names don't follow one pattern: the
    // library called plain server is the startup part, and masterdata, contracts, patients and
    // diagnostics lie under services/.
    const QHash<QString, QString> folderOf{
        {QStringLiteral("server_core"), QStringLiteral("core")},
        {QStringLiteral("server_security"), QStringLiteral("security")},
        {QStringLiteral("server_database"), QStringLiteral("database")},
        {QStringLiteral("server_money"), QStringLiteral("money")},
        {QStringLiteral("server_services"), QStringLiteral("services")},
        {QStringLiteral("server_masterdata"), QStringLiteral("services/masterdata")},
        {QStringLiteral("server_contracts"), QStringLiteral("services/contracts")},
        {QStringLiteral("server_patients"), QStringLiteral("services/patients")},
        {QStringLiteral("server_diagnostics"), QStringLiteral("services/diagnostics")},
        {QStringLiteral("server"), QStringLiteral("startup")},
        {QStringLiteral("server_ui"), QStringLiteral("ui")},
    };
    QFile file(QStringLiteral(SERVER_PARTS_LINKS_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << SERVER_PARTS_LINKS_FILE;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The map has eleven entries, so ten lines are expected. The entry for server_ui is still
    // needed: it lets a link to that library be recognised below and refused, since no other part
    // lists ui as a lower one.
    ASSERT_EQ(lines.size(), folderOf.size() - 1); // every part; server_ui is not one
    for (const QString &line : lines) {
        const QString library = line.section(QLatin1Char(':'), 0, 0);
        // An unknown library would get an empty folder and an empty list, and its links would then
        // be blamed instead of the missing map entry.
        ASSERT_TRUE(folderOf.contains(library)) << line.toStdString();
        // Two lookups: server_patients leads to services/patients, and that to the folders it may
        // use.
        const QStringList below = serverPartsBelow().value(folderOf.value(library));
        for (const QString &link : line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Links that are not server parts, such as Qt's libraries, are passed over; this test
            // judges the order among the parts.
            if (folderOf.contains(link)) {
                EXPECT_TRUE(below.contains(folderOf.value(link)))
                    << library.toStdString() << " links " << link.toStdString();
            }
        }
    }
}

} // namespace
