// The company contracts nearing their end.
#include "client/reports/Rep_504.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/PrintUnit.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/StringField.h"

namespace {

// Lists contracts near their end in a preview, with company names looked up from a second dataset.
// `run` opens `companies` before `db`, whose two name fields search it by Company_id, then loads
// the template. A step that returns false ends the run without a preview.
class TRep504 : public TPrintUnit
{
public:
    TRep504()
    {
        for (const auto &[field, result] : {std::pair{"CompanyNameA", "Name_a"}, std::pair{"CompanyNameE", "Name_e"}}) {
            Field &f = db.Add<StringField>(QString::fromLatin1(field), 100);
            f.SetLookup(&companies, QStringLiteral("Company_id"), QStringLiteral("Company_id"),
                        QString::fromLatin1(result));
        }
        bind(QStringLiteral("db"), db);
    }

    void run()
    {
        const long long today = days::RealDay(TodayIntDate(calendar()), calendar().iHijriAdjust);
        if (!open(companies, QStringLiteral("Rep_504db2"), Rep504::CompaniesSql())
            || !open(db, QStringLiteral("Rep_504"), Rep504::Sql(today, SetupData.WarnDayInc))
            || !load(QStringLiteral("504"), printerOf(3)))
            return;
        if (prepare())
            preview();
    }

    // Declared before `db` so that it is destroyed after it: the lookup fields of `db` hold a
    // pointer to this dataset.
    ClientDataSet companies;
    ClientDataSet db;
};

} // namespace

void PrintRep504()
{
    if (!HasPermission(u"Rep_504", u"Open"))
        return;
    TRep504 unit;
    unit.run();
}
