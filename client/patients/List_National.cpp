// The nationalities list.
#include "List_National.h"

MasterListSpec TListNational::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_National");
    spec.objectName = QStringLiteral("ListNational");
    spec.caption_e = QStringLiteral("Nationalities");
    spec.caption_a = QStringLiteral("الجنسيات");
    spec.table = QStringLiteral("LNational");
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = QStringLiteral("Select * From LNational Order By Item_id;");
    spec.openCheck = OpenRightCheck::None;
    spec.usage = {{QStringLiteral("Doctors"), QStringLiteral("National_id=")},
                  {QStringLiteral("Customers"), QStringLiteral("National_id=")}};
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    spec.columns = KeyAndNameColumns(spec.keyField);
    return spec;
}

void ShowListNational()
{
    OpenMasterList(TListNational::ListSpec(), [] { return new TListNational; });
}
