// Every write the client sends through a generic path, sent by the client's
// own code to the real server on loopback: the statements it builds for
// Exec (the waiting list's entry and state, the claim kinds) and a provider
// save of each table its lists and screens save, for each action the screen
// takes. Each case runs twice, first as a user who holds Open and the other
// two rights of the screen (and none on the table's other screens): refused,
// nothing written; then as one who holds Open and the case's right: taken
// and written.
#include "client/core/Claim_Type_Select.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/QuietDataSetOpen.h"
#include "client/diagnostics/Dental_Lab_list.h"
#include "client/diagnostics/Dental_Technical.h"
#include "client/diagnostics/Test_Item_Type.h"
#include "client/patients/List_Clinic.h"
#include "client/patients/List_Contact_ServiceCost.h"
#include "client/patients/List_Credit_Card.h"
#include "client/patients/List_DiagnosisCodes.h"
#include "client/patients/List_File_Types.h"
#include "client/patients/List_IC.h"
#include "client/patients/List_National.h"
#include "client/patients/List_Normal_Classes.h"
#include "client/patients/List_Normal_Discount.h"
#include "client/patients/List_Proc_a.h"
#include "client/patients/List_Proc_b.h"
#include "client/patients/List_technical.h"
#include "client/services/WaitingList.h"
#include "platform/base/ProgramHome.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/TableWriters.h"
#include "support/RightsBoundServer.h"
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/UrlLetters.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Lacking = 60; // Open and the two other rights of the case's screen
constexpr int Holding = 61; // Open and the case's right

int bitOf(const QString &right)
{
    return right == QLatin1String("Add") ? 2 : right == QLatin1String("Edit") ? 4 : 8;
}

// A row of a table as a provider save writes it: its key and the values it
// is inserted with; an edit changes `edited` to "Edited".
struct ProviderRow
{
    QString provider, sql, keyField;
    QVariantMap values; // the key's value included
    QString edited;
    QVariant editedValue;
};

enum Mark { Added, Stored, Edited };

// A list's row: its key (990 unless another is given), its marked field
// (the English name unless another is given; a number field takes 11, 12
// and 13 for the marks), the Arabic name where the list has names and the other values its table asks
// for; the actions its screen takes.
struct ListCase
{
    MasterListSpec spec;
    QString textField;
    QVariantMap required;
    bool numeric;
    QStringList actions;
    int key = 990;
    QString text() const { return textField.isEmpty() ? spec.nameFieldE : textField; }
    QVariant mark(Mark m) const
    {
        static const char *const names[] = {"Added", "Stored", "Edited"};
        return numeric ? QVariant(11 + int(m)) : QVariant(QString::fromLatin1(names[m]));
    }
    QString literal(Mark m) const { return numeric ? mark(m).toString() : u'\'' + mark(m).toString() + u'\''; }
    QVariantMap values(Mark m) const
    {
        QVariantMap v = required;
        v.insert(spec.keyField, key);
        v.insert(this->text(), mark(m));
        if (spec.hasNames)
            v.insert(spec.nameFieldA, QStringLiteral("ع"));
        return v;
    }
    QString storedRow() const
    {
        const QVariantMap v = values(Stored);
        QStringList literals;
        for (const QVariant &value : v)
            literals << (value.typeId() == QMetaType::QString ? u'\'' + value.toString() + u'\'' : value.toString());
        return QStringLiteral("Insert Into %1 (%2) Values (%3)")
            .arg(spec.table, QStringList(v.keys()).join(QStringLiteral(", ")), literals.join(QStringLiteral(", ")));
    }
    ProviderRow row() const
    {
        return {spec.provider.isEmpty() ? spec.unitName : spec.provider,
                spec.selectSql,
                spec.keyField,
                values(Added),
                text(),
                mark(Edited)};
    }
};

// A screen's table saved through a provider of its own.
MasterListSpec screenTable(const char *key, const char *table, const char *keyField)
{
    MasterListSpec spec;
    spec.unitName = QString::fromLatin1(key);
    spec.provider = spec.unitName + QStringLiteral("Writes");
    spec.table = QString::fromLatin1(table);
    spec.keyField = QString::fromLatin1(keyField);
    spec.selectSql = QStringLiteral("Select * From ") + spec.table;
    spec.hasNames = false;
    return spec;
}

class ClientWritesOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        ASSERT_TRUE(testsupport::CreateSeededDatabase(home.path(), &error)) << error.toStdString();
        file = home.file(QStringLiteral("Data/HalvoranDB.db"));
        db = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(db) << error.toStdString();
        for (const TableWriters::Row &row : TableWriters::All())
            keys.unite(QSet<QString>(row.keys.begin(), row.keys.end()));
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("holding") ? Holding : Lacking; }, &error))
            << error.toStdString();
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    }

    void TearDown() override
    {
        dm.Disconnect();
        server.stop();
    }

    void run(const QString &batch)
    {
        const sql::SqlResult r = db->executeBatch(batch);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << batch.toStdString();
    }
    int number(const QString &select)
    {
        const sql::SqlResult r = db->execute(select);
        EXPECT_TRUE(r.ok) << r.error.toStdString() << " in " << select.toStdString();
        return r.rows.value(0).value(0).toInt();
    }

    // Logs the client in anew as `user` with the rights `features` on `key`
    // and none on every other screen key the write rule knows.
    void logIn(int user, const QString &key, int features)
    {
        dm.Disconnect();
        run(QStringLiteral("Delete From secUsersList Where User_id = %1").arg(user));
        int sec = 1000 * user;
        QSet<QString> listed = keys;
        listed.insert(key);
        for (const QString &k : listed) {
            ASSERT_TRUE(db->execute(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) "
                                                   "Values (?, ?, ?, ?)"),
                                    {user, ++sec, k, k == key ? features : 0})
                            .ok);
        }
        ConnectionIni ini;
        ini.tcpPort = server.server().tcpPort();
        ASSERT_TRUE(ini.write());
        dm.TimeoutMs = 10000;
        ASSERT_TRUE(dm.ServerConnect()) << messages.lastText().toStdString();
        ASSERT_TRUE(dm.UserSecurityClient()->Login_User(
            Vel::EncodeUrlLetters(user == Holding ? u"holding" : u"lacking"), Vel::EncodeUrlLetters(u"pw")));
    }

    // A provider save of `row` by `right`; whether the server took it.
    bool providerSave(const ProviderRow &row, const QString &right)
    {
        ClientDataSet set;
        QString error;
        if (!OpenRemoteDataSetQuietly(set, row.provider, row.sql, error)) {
            ADD_FAILURE() << row.provider.toStdString() << ": " << error.toStdString();
            return false;
        }
        try {
            if (right == QLatin1String("Add")) {
                set.Append();
                for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
                    set.FieldByName(it.key()).SetAsVariant(it.value());
                set.Post();
            } else {
                if (!set.Locate(row.keyField, row.values.value(row.keyField))) {
                    ADD_FAILURE() << row.provider.toStdString() << ": the stored row is not listed";
                    return false;
                }
                if (right == QLatin1String("Edit")) {
                    set.Edit();
                    set.FieldByName(row.edited).SetAsVariant(row.editedValue);
                    set.Post();
                } else {
                    set.Delete();
                }
            }
            return set.ApplyUpdates(0) == 0;
        } catch (const std::exception &e) {
            lastRefusal = QString::fromUtf8(e.what());
            return false;
        }
    }

    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    QSet<QString> keys;
    QString lastRefusal; // the last provider save's refusal
    testsupport::RightsBoundServer server;
    RecordingMessageService messages;
    TDM dm;
};

// One generic write of the client: the screen key and right it is sent
// under, how its table is made ready for it, what the client sends, and a
// count that grows once it is written.
struct Write
{
    QString where, key, right;
    QString before; // statements run on the file first
    std::function<bool()> send; // the client's own call; whether the server took it
    QString written; // a Select of one number
};

QString countOf(const QString &table, const QString &where)
{
    return QStringLiteral("Select Count(*) From %1 Where %2").arg(table, where);
}

TEST_F(ClientWritesOnServer, EachGenericWriteGoesWithItsRightAndOnlyWithIt)
{
    std::vector<Write> writes;
    // The client's Exec statements.
    for (const char *key : {"Front_Desk", "Doctor_Front_Desk", "Analysis_Front_Desk"}) {
        writes.push_back({QStringLiteral("AddToWaitingList"), QString::fromLatin1(key), QStringLiteral("Add"),
                          QStringLiteral("Delete From Wait_List"),
                          [] {
                              WaitListEntry e;
                              e.custId = Currency(77);
                              e.clinicId = 1;
                              e.doctorId = 1;
                              e.state = 1;
                              return AddToWaitingList(e) > Currency();
                          },
                          countOf(QStringLiteral("Wait_List"), QStringLiteral("Cust_id = 77"))});
    }
    for (const char *key : {"Doctor_Waiting_List", "Analysis_Waiting_List"}) {
        writes.push_back({QStringLiteral("SetWaitingState"), QString::fromLatin1(key), QStringLiteral("Edit"),
                          QStringLiteral("Delete From Wait_List; Insert Into Wait_List (WaitingId, Cust_id, State) "
                                         "Values (5, 77, 1)"),
                          [] { return SetWaitingState(Currency(5), 3, Holding); },
                          countOf(QStringLiteral("Wait_List"), QStringLiteral("WaitingId = 5 And State = 3"))});
    }
    for (const char *key : {"Company_Claim", "Waseel_Navigator"}) {
        writes.push_back({QStringLiteral("TSelectClaimType::LoadKinds"), QString::fromLatin1(key),
                          QStringLiteral("Add"), QStringLiteral("Delete From TCliamType"),
                          [] {
                              TSelectClaimType dialog;
                              dialog.LoadKinds();
                              return RemoteDCount(QStringLiteral("TCliamType"), QStringLiteral("1=1")) == 2;
                          },
                          countOf(QStringLiteral("TCliamType"), QStringLiteral("Item_id In (0, 2)"))});
    }
    // The providers' saves of the lists and the screens that save through one.
    // The technicians are listed by clinic.
    MasterListSpec technicians = TListtechnical::ListSpec();
    technicians.selectSql = TListtechnical::ClinicsSpec().detailSql(1);
    MasterListSpec services = TListProc_b::ListSpec();
    services.selectSql = QStringLiteral("Select * From Proc_b Order By Proc_id");
    MasterListSpec contractCosts = TListContractServiceCostForm::ListSpec();
    contractCosts.selectSql = QStringLiteral("Select * From Contract_Service_Cost Where Contract_id = 1");
    MasterListSpec classCosts = TListNormalDiscount::ListSpec();
    classCosts.selectSql = QStringLiteral("Select * From Classes_cost Where Class_id = 1");
    const QStringList every{QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete")};
    const QStringList addAndEdit{QStringLiteral("Add"), QStringLiteral("Edit")};
    const QVariantMap classOne{{"Class_id", 1}, {"Contract_id", 1}, {"Group_id", 1}};
    const ListCase lists[] = {
        {TListClinic::ListSpec(), {}, {}, false, every},
        {TListNational::ListSpec(), {}, {}, false, every},
        {TListFileTypes::ListSpec(), {}, {}, false, every},
        {TListCreditCard::ListSpec(), {}, {}, false, every},
        {TListIC::ListSpec(), {}, {}, false, every},
        {TListDignosisCodes::ListSpec(), QStringLiteral("Diagnosis_Description"), {}, false, every},
        {technicians, {}, {{"Clinic_id", 1}}, false, every},
        // Services and their groups are deleted only through their own
        // methods, which look for the bills naming them first.
        {TListProc_a::ListSpec(), {}, {}, false, addAndEdit},
        {services, {}, {{"Group_id", 1}}, false, addAndEdit},
        {TListNormalClasses::ListSpec(), {}, {}, false, every},
        {classCosts, QStringLiteral("Pat_disc"), {{"Class_id", 1}, {"Group_id", 1}}, true, every},
        {contractCosts, QStringLiteral("Cost"), {{"Contract_id", 1}, {"Group_id", 1}}, true, every},
        {TTestItemType::ListSpec(), {}, {}, false, every},
        {TDentalLabList::ListSpec(), {}, {}, false, every},
        {TDentalTechnical::ListSpec(), {}, {}, false, every},
        {screenTable("Teeth_List", "DentalTeeth", "Tooth_id"), QStringLiteral("Image_Path"), {}, false, every},
        {screenTable("List_Doctors", "DoctorDuty", "Doctor_id"),
         QStringLiteral("Time_start"),
         {{"Day_id", 1}, {"Clinic_id", 1}, {"Shift_id", 1}},
         true,
         every},
        {screenTable("List_Company_Classes", "Classes_Service_Info", "Proc_id"), QStringLiteral("Discount"), classOne,
         true, every},
        {screenTable("List_Company_Classes", "Classes_Group_Info", "Group_id"),
         QStringLiteral("Discount"),
         {{"Class_id", 1}, {"Contract_id", 1}},
         true,
         {QStringLiteral("Edit")}},
        // A setting of the settings screen alone, the firm's name (who writes
        // each setting is proven by the settings map's own tests).
        {screenTable("Settings_General", "Settings", "Setting_id"),
         QStringLiteral("Setting_value"),
         {},
         false,
         addAndEdit,
         100},
    };
    for (const ListCase &list : lists) {
        const MasterListSpec &spec = list.spec;
        const ProviderRow row = list.row();
        const QString keyIs = QStringLiteral("%1 = %2").arg(spec.keyField).arg(list.key);
        const QString clear = QStringLiteral("Delete From %1 Where %2").arg(spec.table, keyIs);
        const QString stored = clear + QStringLiteral("; ") + list.storedRow();
        const QString where = spec.table + QStringLiteral(" through a provider");
        const QString textIs = keyIs + QStringLiteral(" And ") + list.text() + QStringLiteral(" = ");
        for (const QString &action : list.actions) {
            const QString written = action == QLatin1String("Add") ? countOf(spec.table, textIs + list.literal(Added))
                                    : action == QLatin1String("Edit")
                                        ? countOf(spec.table, textIs + list.literal(Edited))
                                        : QStringLiteral("Select 1 - Count(*) From %1 Where %2").arg(spec.table, keyIs);
            writes.push_back({where, spec.unitName, action, action == QLatin1String("Add") ? clear : stored,
                              [this, row, action] { return providerSave(row, action); }, written});
        }
    }

    for (const Write &w : writes) {
        SCOPED_TRACE(w.where.toStdString() + ", " + w.key.toStdString() + " " + w.right.toStdString());
        const int right = bitOf(w.right);
        ASSERT_NO_FATAL_FAILURE(run(w.before));
        const int untouched = number(w.written);
        ASSERT_NO_FATAL_FAILURE(logIn(Lacking, w.key, 15 & ~right));
        EXPECT_FALSE(w.send()) << "refused without the right";
        EXPECT_EQ(number(w.written), untouched) << "nothing written without the right";
        ASSERT_NO_FATAL_FAILURE(logIn(Holding, w.key, 1 | right));
        lastRefusal.clear();
        EXPECT_TRUE(w.send()) << "taken with the right: " << dm.MethodAdminClient()->ErrorMessage().toStdString()
                              << lastRefusal.toStdString();
        EXPECT_GT(number(w.written), untouched) << "written with the right";
    }
}

// A date a provider save writes is empty or a day of its calendar, whoever
// sends it: a new X-ray report dated 30 Sha'ban 1448 (Sha'ban has 29 days),
// 29 February of a common year, 30 Dul-Hija of a common Hijri year or month
// 13 is refused and nothing is written; an edit to such a day leaves the
// stored date.
TEST_F(ClientWritesOnServer, ADateThatIsNoDayOfItsCalendarIsNeverSaved)
{
    ASSERT_NO_FATAL_FAILURE(logIn(Holding, QStringLiteral("X_Rays"), 15));
    const auto report = [](int date) {
        return ProviderRow{QStringLiteral("X_RaysDates"), QStringLiteral("Select * From XRays"),
                           QStringLiteral("Trans_Id"),    {{"Trans_Id", 990}, {"Trans_date", date}, {"Cust_ID", 1}},
                           QStringLiteral("Trans_date"),  QVariant()};
    };
    const struct
    {
        int date;
        bool real;
    } cases[] = {
        {14480830, false}, {20270229, false}, {14481301, false}, {14480800, false}, {-20270101, false},
        {14481230, false}, {14480829, true},  {14471230, true},  {20240229, true},  {0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        ASSERT_NO_FATAL_FAILURE(run(QStringLiteral("Delete From XRays")));
        lastRefusal.clear();
        EXPECT_EQ(providerSave(report(c.date), QStringLiteral("Add")), c.real) << lastRefusal.toStdString();
        EXPECT_EQ(number(QStringLiteral("Select Count(*) From XRays")), c.real ? 1 : 0);
        if (!c.real) {
            EXPECT_TRUE(lastRefusal.contains(QString::number(c.date))) << lastRefusal.toStdString();
        }
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        ASSERT_NO_FATAL_FAILURE(
            run(QStringLiteral("Delete From XRays; Insert Into XRays (Trans_Id, Trans_date) Values (990, 14480701)")));
        ProviderRow edit = report(14480701);
        edit.editedValue = c.date;
        EXPECT_EQ(providerSave(edit, QStringLiteral("Edit")), c.real);
        EXPECT_EQ(number(QStringLiteral("Select Trans_date From XRays")), c.real ? c.date : 14480701);
    }
}

} // namespace
