// The clinics list.
#include "List_Clinic.h"

#include "client/core/CommonClient.h"
#include "client/patients/MasterListsSql.h"
#include "common/SetupData.h"
#include "platform/dataset/StringField.h"
#include "toolkit/TqalDBGrid.h"

namespace {

// These three names tie the parts together: ListSpec puts them in the grid columns, openLookups
// adds fields with the same names, and the constructor finds the columns by them.
const QString dhsColumn = QStringLiteral("DSDepartment");
const QString waseelColumn = QStringLiteral("WasDepartment");
const QString formColumn = QStringLiteral("FormName");

} // namespace

// Needs no window, so ShowListClinic can hand the description over before one is made, while the
// constructor builds from the same description.
MasterListSpec TListClinic::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Clinic");
    spec.objectName = QStringLiteral("ListClinic");
    spec.caption_e = QStringLiteral("Clinics");
    spec.caption_a = QStringLiteral("العيادات");
    spec.table = QStringLiteral("LClinic");
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = MasterListsSql::ClinicsSql();
    spec.openCheck = OpenRightCheck::ByWindow;
    spec.newKey = NewKeyRule::Zero;
    // Each pair is a table and the start of a condition that ends in "= ", ready for the clinic's
    // key to follow it.
    spec.usage = {{QStringLiteral("Bills_a"), QStringLiteral("Clinic_id= ")},
                  {QStringLiteral("Vouchers"), QStringLiteral("Clinic_id= ")}};
    spec.deleteQuestion_e = QStringLiteral("This record will e deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    // The key and name columns come first; the columns pushed afterwards appear in the order they
    // are added here.
    spec.columns = KeyAndNameColumns(spec.keyField);
    spec.columns.push_back({dhsColumn, {}, QStringLiteral("DHS department"), QStringLiteral("قسم DHS"), 150});
    spec.columns.push_back({waseelColumn, {}, QStringLiteral("Waseel department"), QStringLiteral("قسم وصيل"), 150});
    spec.columns.push_back({formColumn, {}, QStringLiteral("Form type"), QStringLiteral("نوع النموذج"), 80});
    return spec;
}

TListClinic::TListClinic(QWidget *parent) : TMasterList(ListSpec(), parent)
{
    // The switches' columns are chosen once, when the window is made.
    for (int i = 0; i < G->ColumnCount(); ++i) {
        GridColumn &column = G->Columns(i);
        // Columns are matched by field name and not by position, so reordering the description
        // does not break this. The form type follows the DHS switch together with the DHS
        // department.
        if (column.FieldName_e == dhsColumn || column.FieldName_e == formColumn)
            column.Visible = SetupData.DHSwitchActive;
        else if (column.FieldName_e == waseelColumn)
            column.Visible = SetupData.WaseelSwitchActive;
    }
    // Visible was set directly on the column objects, so the grid is told once, after the loop.
    G->ColumnsChanged();
}

void TListClinic::openLookups()
{
    ClientDataSet *set = &m_formTypes;
    // The three lookup sets are opened on each call, before the test below, so a repeated call
    // reloads their rows.
    OpenRemoteDataSet(set, QStringLiteral("List_ClinicQFormTypes"), MasterListsSql::ClinicFormTypesSql());
    set = &m_dhsDepartments;
    OpenRemoteDataSet(set, QStringLiteral("List_ClinicxDeptQuery"), MasterListsSql::DepartmentCodesSql());
    set = &m_waseelDepartments;
    OpenRemoteDataSet(set, QStringLiteral("List_ClinicxwasDeptQuery"), MasterListsSql::DepartmentCodesSql());
    // The three fields are added together, so finding one of them proves the others exist. Without
    // this test a second call would add them again.
    if (m_db.FindField(dhsColumn))
        return;
    // The clinic's DHSDepartmentCode_id is matched with Item_id in the department set, and the
    // field shows that row's Dept_Name. The other two fields work the same way on their own sets.
    m_db.Add<StringField>(dhsColumn, 50)
        .SetLookup(&m_dhsDepartments, QStringLiteral("DHSDepartmentCode_id"), QStringLiteral("Item_id"),
                   QStringLiteral("Dept_Name"));
    m_db.Add<StringField>(waseelColumn, 50)
        .SetLookup(&m_waseelDepartments, QStringLiteral("WaseelDepartmentCode_id"), QStringLiteral("Item_id"),
                   QStringLiteral("Dept_Name"));
    m_db.Add<StringField>(formColumn, 5)
        .SetLookup(&m_formTypes, QStringLiteral("Form_type"), QStringLiteral("Item_id"), QStringLiteral("Form_Name"));
}

void ShowListClinic()
{
    OpenMasterList(TListClinic::ListSpec(), [] { return new TListClinic; });
}
