// Every write the client sends through a generic path (a provider's save, an
// Exec) passes the server's write rule for a user who holds only the rights
// of the screen that sends it: the master lists are read from their own
// descriptions (their screen key and table), the other screens' generic
// writes are the table below, one row per place in the client that sends
// one. A screen whose key the map does not name for its table fails here
// before a clerk meets the refusal.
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
#include "server/security/WriteRule.h"

#include <gtest/gtest.h>

using sql::TableAction;

namespace {

const char *rightOf(TableAction action)
{
    return action == TableAction::Insert ? "Add" : action == TableAction::Update ? "Edit" : "Delete";
}

// Whether a user holding only `action`'s right on `key` may make the write.
bool passes(const QString &key, const QString &table, TableAction action, QString *why)
{
    const QString right = QString::fromLatin1(rightOf(action));
    sql::TableAccess access;
    access.action = action;
    access.table = table;
    access.database = QStringLiteral("main");
    access.column = action == TableAction::Update ? QStringLiteral("Name_e") : QString();
    const WriteRule::RightCheck onlyThisScreen = [&](const QString &k, const QString &a) {
        return k == key && a == right;
    };
    return WriteRule::Judge(access, onlyThisScreen, false, why) == sql::AccessVerdict::Allow;
}

const TableAction everyWrite[] = {TableAction::Insert, TableAction::Update, TableAction::Delete};

TEST(ClientWrites, EveryMasterListSavesItsTableWithItsOwnScreensRights)
{
    const MasterListSpec specs[] = {
        TListNormalClasses::ListSpec(),  TListIC::ListSpec(),
        TListNormalDiscount::ListSpec(), TListContractServiceCostForm::ListSpec(),
        TListtechnical::ListSpec(),      TListDignosisCodes::ListSpec(),
        TListProc_b::ListSpec(),         TListClinic::ListSpec(),
        TListProc_a::ListSpec(),         TListNational::ListSpec(),
        TListFileTypes::ListSpec(),      TListCreditCard::ListSpec(),
        TTestItemType::ListSpec(),       TDentalLabList::ListSpec(),
        TDentalTechnical::ListSpec(),
    };
    for (const MasterListSpec &spec : specs) {
        ASSERT_FALSE(spec.unitName.isEmpty());
        for (const TableAction action : everyWrite) {
            QString why;
            // Services and their groups are deleted only through the
            // server's own methods, for every user.
            const bool byMethodOnly =
                action == TableAction::Delete
                && (spec.table == QLatin1String("Proc_a") || spec.table == QLatin1String("Proc_b"));
            EXPECT_EQ(passes(spec.unitName, spec.table, action, &why), !byMethodOnly)
                << spec.unitName.toStdString() << " " << rightOf(action) << " " << spec.table.toStdString() << ": "
                << why.toStdString();
            if (byMethodOnly) {
                EXPECT_EQ(why, WriteRule::DeletedByServerText(spec.table));
            }
        }
    }
}

// The other screens' generic writes, by the place that sends them.
TEST(ClientWrites, EveryOtherScreensGenericWritePassesWithItsOwnScreensRights)
{
    const struct
    {
        const char *screen, *table;
        std::vector<TableAction> actions;
        const char *where;
    } writes[] = {
        {"Teeth_List",
         "DentalTeeth",
         {TableAction::Insert, TableAction::Update, TableAction::Delete},
         "client/diagnostics/Teeth_List.cpp"},
        {"List_Doctors",
         "DoctorDuty",
         {TableAction::Insert, TableAction::Update, TableAction::Delete},
         "client/patients/List_Doctors.cpp (the duty)"},
        {"List_Company_Classes",
         "Classes_Group_Info",
         {TableAction::Update},
         "client/patients/List_Company_Classes.cpp (the group rows)"},
        {"List_Company_Classes",
         "Classes_Service_Info",
         {TableAction::Insert, TableAction::Update, TableAction::Delete},
         "client/patients/List_Company_Classes.cpp (the excepted services)"},
        {"Settings_General",
         "Settings",
         {TableAction::Insert, TableAction::Update},
         "client/admin/Settings_General.cpp"},
        {"Edit_Normal_Invoice",
         "Settings",
         {TableAction::Insert, TableAction::Update},
         "client/billing/Edit_Normal_Invoice.cpp (the consultation setting)"},
        {"Front_Desk", "Wait_List", {TableAction::Insert}, "client/billing/DayListForm.cpp"},
        {"Doctor_Front_Desk", "Wait_List", {TableAction::Insert}, "client/billing/DayListForm.cpp"},
        {"Analysis_Front_Desk", "Wait_List", {TableAction::Insert}, "client/billing/DayListForm.cpp"},
        {"Doctor_Waiting_List", "Wait_List", {TableAction::Update}, "client/billing/Doctor_Waiting_List.cpp"},
        {"Analysis_Waiting_List", "Wait_List", {TableAction::Update}, "client/diagnostics/AnalysisWaitingList.cpp"},
        {"Company_Claim", "TCliamType", {TableAction::Insert}, "client/core/Claim_Type_Select.cpp"},
        {"Waseel_Navigator", "TCliamType", {TableAction::Insert}, "client/core/Claim_Type_Select.cpp"},
    };
    for (const auto &w : writes) {
        for (const TableAction action : w.actions) {
            QString why;
            EXPECT_TRUE(passes(QString::fromLatin1(w.screen), QString::fromLatin1(w.table), action, &why))
                << w.where << ": " << w.screen << " " << rightOf(action) << " " << w.table << ": " << why.toStdString();
        }
    }
    // The grid layouts are each user's own, whatever his rights.
    QString why;
    EXPECT_TRUE(passes(QStringLiteral("none"), QStringLiteral("GridSettings"), TableAction::Update, &why));
}

} // namespace
