// The insurance companies list.
#include "List_IC.h"

#include "client/core/CommonClient.h"
#include "client/patients/MasterListsSql.h"
#include "common/SetupData.h"
#include "platform/dataset/StringField.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"

namespace {

// Shows the insurance companies in a grid whose columns depend on the active claims switch.
// ListSpec names every column that may be needed, and the constructor then hides those the current
// setup does not use. openLookups supplies the field behind the claim type column, which is not a
// column of the company table but a name looked up by its number. The column and the field share
// this one name, as they must match for the grid to show anything.
const QString claimColumn = QStringLiteral("ClaimName");

} // namespace

MasterListSpec TListIC::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_IC");
    spec.objectName = QStringLiteral("ListIC");
    spec.caption_e = QStringLiteral("Insurance companies");
    spec.caption_a = QStringLiteral("شركات التأمين");
    spec.table = QStringLiteral("InsuranceCompany");
    spec.keyField = QStringLiteral("IC_id");
    spec.selectSql = MasterListsSql::InsuranceCompaniesSql();
    spec.openCheck = OpenRightCheck::ByOpenProcedure;
    spec.usage = {{QStringLiteral("Company_Contracts"), QString()}};
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    // The key and name columns come first, and the calls below append the rest in the order given.
    spec.columns = KeyAndNameColumns(spec.keyField);
    spec.columns.push_back(
        {QStringLiteral("Billing_Period"), {}, QStringLiteral("Billing period"), QStringLiteral("فترة الفوترة"), 90});
    spec.columns.push_back({QStringLiteral("SwitchContracted"),
                            {},
                            QStringLiteral("Switch Contracted"),
                            QStringLiteral("متعاقد عبر الوسيط"),
                            90,
                            true});
    spec.columns.push_back(
        {QStringLiteral("PAYERID"), {}, QStringLiteral("Payer ID"), QStringLiteral("رقم الدافع"), 110});
    spec.columns.push_back(
        {claimColumn, {}, QStringLiteral("Claim type"), QStringLiteral("نوع المطالبة"), 90, false, false});
    return spec;
}

TListIC::TListIC(QWidget *parent) : TMasterList(ListSpec(), parent)
{
    // Chosen once, when the window is made; the DHS columns win over the payer id.
    const bool dhs = SetupData.DHSwitchActive;
    // With both switches active, dhs is true and payer false; with neither active, all three
    // optional columns are hidden.
    const bool payer = SetupData.WaseelSwitchActive && !dhs;
    // Columns are matched by field name, so reordering them in ListSpec does not break the loop.
    // Columns not named here keep the visibility the spec gave them.
    for (int i = 0; i < G->ColumnCount(); ++i) {
        GridColumn &column = G->Columns(i);
        if (column.FieldName_e == QLatin1String("Billing_Period")
            || column.FieldName_e == QLatin1String("SwitchContracted"))
            column.Visible = dhs;
        else if (column.FieldName_e == QLatin1String("PAYERID"))
            column.Visible = payer;
    }
    // The loop changes the columns directly, so the grid is told once, after the last change.
    G->ColumnsChanged();
    SetCheckColumns(*G, QStringLiteral("SwitchContracted"));
}

void TListIC::openLookups()
{
    ClientDataSet *set = &m_claimTypes;
    OpenRemoteDataSet(set, QStringLiteral("List_ICclaimT"), MasterListsSql::ClaimTypesSql());
    // The field is added only when it is missing, so a second call opens the claim types again
    // without a duplicate ClaimName. A row's Claim_Type is matched with Item_id and shown as
    // Name_e.
    if (!m_db.FindField(claimColumn))
        m_db.Add<StringField>(claimColumn, 50)
            .SetLookup(&m_claimTypes, QStringLiteral("Claim_Type"), QStringLiteral("Item_id"),
                       QStringLiteral("Name_e"));
}

void ShowListIC()
{
    OpenMasterList(TListIC::ListSpec(), [] { return new TListIC; });
}
