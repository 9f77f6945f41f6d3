// The saved grid layouts' query.
#include "client/core/SavingGrids_FormRules.h"

#include "common/SqlText.h"

// Builds the one query that loading and saving share, so both see the same rows and the same five
// columns.
QString GridSettingsSql(int userId, const QString &formName)
{
    // The form name is filled in last, so a percent sign inside it is not taken for a placeholder.
    return QStringLiteral("Select User_ID, Form_name, Grid_name, Col_Index, Col_Width From GridSettings "
                          "Where (User_ID = %1) And (Form_name = %2) Order By Grid_name, Col_Index")
        .arg(userId)
        .arg(SqlText::quoted(formName));
}
