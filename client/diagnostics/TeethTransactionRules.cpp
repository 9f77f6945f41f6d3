// The laboratory transactions screen's rules.
#include "client/diagnostics/TeethTransactionRules.h"
#include "toolkit/core/VelDates.h"

namespace TeethTransactionRules {

// Holds decisions and query texts that need no window and keep no state. KeyAccepted screens typed
// characters, PatientName picks the name to show, and the two functions for a new transaction turn
// a moment into integers. The rest return fixed SQL or build a criteria text from a number.
bool KeyAccepted(KeyFilter filter, const QString &typed)
{
    for (const QChar c : typed) {
        // The code limit keeps this to 0-9, since isDigit alone would also take Arabic-Indic
        // digits. For Cost, "12.5" passes while "12:5" stops at the colon.
        if (c.isDigit() && c.unicode() < 0x80)
            continue;
        // Enter, Tab and Esc are control characters too and pass. An empty text never enters the
        // loop and is accepted.
        if (c == u'\b' || c.category() == QChar::Other_Control)
            continue;
        switch (filter) {
        case KeyFilter::Cost:
            if (c == u'.')
                continue;
            return false;
        case KeyFilter::Time:
            if (c == u':')
                continue;
            return false;
        case KeyFilter::Date:
            if (c == u'-' || c == u'/')
                continue;
            return false;
        }
    }
    return true;
}

QString PatientName(const QString &nameA, const QString &nameE, bool rightToLeft)
{
    // A name made of blanks counts as missing. The Arabic name is returned even when it is empty
    // as well.
    if (rightToLeft || nameE.trimmed().isEmpty())
        return nameA;
    return nameE;
}

int NewTransactionDate(const QDateTime &now)
{
    return Vel::QDateToIntDate(now.date());
}

int NewTransactionTime(const QDateTime &now)
{
    return Vel::QTimeToIntTime(now.time());
}

QString LabsSql()
{
    return QStringLiteral("Select [DentalLab].[Name_a] , [DentalLab].[Lab_id] , [DentalLab].[Name_e]    "
                          "From     [DentalLab] order by  [DentalLab].[Lab_id] ");
}

QString DoctorsSql()
{
    return QStringLiteral("Select [Doctors].[Doctor_id] , [Doctors].[Name_a] , [Doctors].[Name_e] "
                          "From     Doctors");
}

QString TechniciansSql()
{
    return QStringLiteral("Select [Technicians].[Techn_id] , [Technicians].[Name_a] , "
                          "[Technicians].[Name_e]  From     Technicians");
}

QString TeethSql()
{
    return QStringLiteral("Select [DentalTeeth].[Tooth_id] , [DentalTeeth].[Image_Path] From     "
                          "DentalTeeth");
}

QString TransactionsSql()
{
    return QStringLiteral(" Select * From [DentalLabTrans] Order By Trans_Id");
}

// The number goes in as plain digits without quotes: 42 gives "Cust_id = 42".
QString PatientCriteria(qint64 custId)
{
    return QStringLiteral("Cust_id = ") + QString::number(custId);
}

QString ToothCriteria(int tooth)
{
    return QStringLiteral("Tooth_id=") + QString::number(tooth);
}

} // namespace TeethTransactionRules
