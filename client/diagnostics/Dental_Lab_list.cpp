// The dental laboratories list.
#include "Dental_Lab_list.h"

#include "client/diagnostics/Dental_Lab_listRules.h"

// Builds the description of a name list and hands it to the generic master list, which does the
// showing and editing. What laboratories and technicians have in common is fixed in
// DentalNameListSpec; each window passes only its names, titles, table, key, query and the column
// by which transactions refer to it.
MasterListSpec DentalNameListSpec(const QString &unitName, const QString &objectName, const QString &caption_e,
                                  const QString &caption_a, const QString &table, const QString &keyField,
                                  const QString &selectSql, const QString &transField)
{
    MasterListSpec spec;
    spec.unitName = unitName;
    spec.objectName = objectName;
    spec.caption_e = caption_e;
    spec.caption_a = caption_a;
    spec.table = table;
    spec.keyField = keyField;
    spec.selectSql = selectSql;
    spec.openCheck = OpenRightCheck::ByOpenProcedure;
    spec.newKey = NewKeyRule::Zero;
    // The condition stops at the equals sign, as in "Lab_ID=", leaving the key of the row to be
    // deleted to follow.
    spec.usage = {{QStringLiteral("DentalLabTrans"), transField + QLatin1Char('=')}};
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    spec.columns = KeyAndNameColumns(keyField);
    return spec;
}

MasterListSpec TDentalLabList::ListSpec()
{
    return DentalNameListSpec(QStringLiteral("Dental_Lab_list"), QStringLiteral("DentalLabList"),
                              QStringLiteral("Dental Labs"), QStringLiteral("معامل الاسنان"),
                              QStringLiteral("DentalLab"), QStringLiteral("Lab_id"), DentalLabListRules::LabsSql(),
                              QStringLiteral("Lab_ID"));
}

void ShowDentalLabList()
{
    OpenMasterList(TDentalLabList::ListSpec(), [] { return new TDentalLabList; });
}
