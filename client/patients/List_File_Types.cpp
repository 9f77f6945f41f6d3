// The file types list.
#include "List_File_Types.h"

MasterListSpec TListFileTypes::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_File_Types");
    spec.objectName = QStringLiteral("ListFileTypes");
    spec.caption_e = QStringLiteral("File types");
    spec.caption_a = QStringLiteral("تصنيف الملفات");
    spec.table = QStringLiteral("FileTypes");
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = QStringLiteral("Select * From FileTypes Order By Item_id;");
    spec.openCheck = OpenRightCheck::ByWindow;
    spec.usage = {{QStringLiteral("Customers"), QStringLiteral("File_type=")}};
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    spec.columns = KeyAndNameColumns(spec.keyField);
    return spec;
}

void ShowListFileTypes()
{
    OpenMasterList(TListFileTypes::ListSpec(), [] { return new TListFileTypes; });
}
