// The nationalities list.
#include "List_National.h"

// Describes the nationalities list and opens it from that description; one key is checked against
// two tables, so nationality 12 is looked for as National_id=12 in both Doctors and Customers.
MasterListSpec TListNational::ListSpec()
{
    return NameListSpec(QStringLiteral("List_National"), QStringLiteral("ListNational"),
                        QStringLiteral("Nationalities"), QStringLiteral("الجنسيات"), QStringLiteral("LNational"),
                        OpenRightCheck::None,
                        {{QStringLiteral("Doctors"), QStringLiteral("National_id=")},
                         {QStringLiteral("Customers"), QStringLiteral("National_id=")}});
}

void ShowListNational()
{
    OpenMasterList(TListNational::ListSpec(), [] { return new TListNational; });
}
