// The file types list.
#include "List_File_Types.h"

// Describes the file types list as data and hands that description to the shared list code, which
// does the opening.
MasterListSpec TListFileTypes::ListSpec()
{
    return NameListSpec(QStringLiteral("List_File_Types"), QStringLiteral("ListFileTypes"),
                        QStringLiteral("File types"), QStringLiteral("تصنيف الملفات"), QStringLiteral("FileTypes"),
                        OpenRightCheck::ByWindow, {{QStringLiteral("Customers"), QStringLiteral("File_type=")}});
}

void ShowListFileTypes()
{
    // ListSpec is static, so the description is available before any window is made.
    OpenMasterList(TListFileTypes::ListSpec(), [] { return new TListFileTypes; });
}
