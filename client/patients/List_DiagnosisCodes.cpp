// The diagnosis codes list.
#include "List_DiagnosisCodes.h"

#include "client/core/CommonClient.h"
#include "client/patients/MasterListsSql.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QKeyEvent>

namespace {

// Describes the diagnosis codes table to the shared master list and adds what that description
// cannot hold. ListSpec gives the table, key, SQL and columns; the constructor adds a key handler
// to the grid. openLookups reads the code types into m_types and ties them to the column named
// here, which shows the type's name while DxCodeType_id keeps the stored number. newRecord gives a
// row its key, and checkRow decides whether the row may be saved.
const QString typeColumn = QStringLiteral("DiagnosisType");

} // namespace

MasterListSpec TListDignosisCodes::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_DiagnosisCodes");
    spec.objectName = QStringLiteral("ListDignosisCodes");
    spec.caption_e = QStringLiteral("Diagnosis Codes");
    spec.caption_a = QStringLiteral("اكواد الأمراض");
    spec.table = QStringLiteral("DiagnosisCodes");
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = MasterListsSql::DiagnosisCodesSql();
    spec.openCheck = OpenRightCheck::None;
    spec.checkRights = false;
    spec.hasNames = false;
    spec.topLevel = true;
    spec.columns = {
        {QStringLiteral("Item_id"), {}, QStringLiteral("#"), QStringLiteral("#"), 50, true},
        {QStringLiteral("DxCode"), {}, QStringLiteral("Diagnosis Code"), QStringLiteral("كود المرض"), 100},
        {QStringLiteral("Diagnosis_Description"),
         {},
         QStringLiteral("Diagnosis description"),
         QStringLiteral("وصف المرض"),
         300},
        {typeColumn, {}, QStringLiteral("Diagnosis code type"), QStringLiteral("نوع الكود"), 160},
    };
    return spec;
}

TListDignosisCodes::TListDignosisCodes(QWidget *parent) : TMasterList(ListSpec(), parent)
{
    G->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers) {
        // Space starts an edit only from Browse and on a set with rows. While a row is being
        // edited the key passes through unchanged, so a blank can still be typed into a
        // description.
        if (key == Qt::Key_Space && m_db.State() == DataSetState::Browse && !m_db.IsEmpty()) {
            m_db.Edit();
            key = 0;
        }
    };
}

void TListDignosisCodes::openLookups()
{
    ClientDataSet *set = &m_types;
    OpenRemoteDataSet(set, QStringLiteral("List_DiagnosisCodesxCQuery"), MasterListsSql::DiagnosisCodeTypesSql());
    // The guard keeps a second run from adding the lookup twice. A row whose DxCodeType_id is 2
    // shows the Diagnosis_Name of the m_types row with Item_id 2.
    if (!m_db.FindField(typeColumn))
        m_db.Add<StringField>(typeColumn, 50)
            .SetLookup(&m_types, QStringLiteral("DxCodeType_id"), QStringLiteral("Item_id"),
                       QStringLiteral("Diagnosis_Name"));
}

void TListDignosisCodes::newRecord()
{
    m_db.FieldByName(m_spec.keyField).SetAsInteger(nextKey());
}

void TListDignosisCodes::checkRow()
{
    // Both values are trimmed first, so blanks alone count as empty. numberRow comes after this
    // check, and a refused row never reaches it.
    if (m_db.FieldByName(QStringLiteral("Diagnosis_Description")).AsString().trimmed().isEmpty()
        || m_db.FieldByName(QStringLiteral("DxCodeType_id")).AsString().trimmed().isEmpty())
        ShowErrorAbort(Vel::LangText(QStringLiteral("من فضلك أدخل وصف المرض وكوده ونوعه ."),
                                     QStringLiteral("Please enter Diagnosis code description and code and type .")),
                       G);
    numberRow();
}

void ShowDiagnosisCodes()
{
    OpenMasterList(TListDignosisCodes::ListSpec(), [] { return new TListDignosisCodes; });
}
