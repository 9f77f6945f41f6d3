// The company patients' and the browser's SQL texts.
#include "client/patients/PatientConditions.h"

#include "client/core/CommonClient.h"
#include "client/core/FilterText.h"
#include "common/ClientDates.h"
#include "common/PatientSearch.h"
#include "common/SqlText.h"
#include "domain/dates/DaySql.h"
#include "domain/patients/ContractRules.h"
#include "platform/base/RealDates.h"
#include "toolkit/core/VelDates.h"

namespace PatientConditions {

namespace {

// Builds SQL text for picking contracts and patients, filtering the patient browser and finding
// single contract, class, link and bill rows. Nothing here touches the database: each function
// returns a query or a bare condition for its caller to use. Longer conditions grow piece by piece
// in a `where` string passed through AddCondition, and the joined queries rely on fixed table
// aliases that their conditions repeat. Only the browser filter can refuse its input, and it then
// returns messages in both languages instead of a condition.
QString num(qint64 n)
{
    return QString::number(n);
}

// The search parts of the pickers' boxes, on the patients' alias `a`.
void addSearchParts(const PickerSearch &boxes, bool rightToLeft, QString &where)
{
    AddCondition(PatientNameCondition(boxes.name, boxes.family, rightToLeft, QStringLiteral("a.")), where, true);
    AddCondition(PhoneCondition(boxes.phone, true), where, true);
    AddCondition(FileNumberCondition(boxes.fileNumber, QStringLiteral("a.File_id")), where, true);
}

} // namespace

QString ContractPickerSql(const QString &typed, bool rightToLeft)
{
    // One column serves both the search and the sort, so the list is ordered by the name the user
    // typed against.
    const QString column = rightToLeft ? QStringLiteral("Contract_Name_a") : QStringLiteral("Contract_Name_e");
    QString where;
    // Trimming only decides whether the box counts as blank; likeLiteral receives the text as
    // typed, outer spaces included.
    if (!typed.trimmed().isEmpty())
        AddCondition(column + QStringLiteral(" Like ")
                         + SqlText::likeLiteral(typed, u"%", u"%", SqlText::Star::AnyText),
                     where, true);
    // Added even for a blank box, so the text after "where " is not left empty.
    AddCondition(QStringLiteral("Is_Active=1"), where, true);
    return QStringLiteral("Select Contract_id, Contract_Name_a, Contract_Name_e From company_Contracts  where ") + where
           + QStringLiteral(" Order by ") + column;
}

QString ContractsInForceSql(long long today)
{
    return QStringLiteral("Select Contract_id,Contract_Name_e,Contract_Name_a  From company_Contracts where ")
           + patients::ContractInForceSql({}, today) + QStringLiteral(" order by  Contract_id");
}

// Without a contract the test 1=2 gives a query with the same columns and no rows, so the caller
// gets an empty list rather than a special case.
QString ContractClassesSql(int contract)
{
    return QStringLiteral("Select Class_id,Name_a,Name_e From Contract_Classes  ")
           + (contract > 0 ? QStringLiteral(" where (Contract_ID =%1)").arg(contract) : QStringLiteral(" where (1=2)"));
}

// Fits only a query that names the links `z`, the patients `a` and the contracts `d`, as
// ContractedPatientsSql does; SQL aliases ignore case here, so "D." means `d`.
QString ContractedPatientsCondition(int contract, int classId, long long today, const PickerSearch &boxes,
                                    bool rightToLeft)
{
    QString where;
    AddCondition(QStringLiteral("a.Is_Active=1"), where, true);
    AddCondition(QStringLiteral("z.Contract_id = ") + num(contract), where, true);
    AddCondition(QStringLiteral("z.Contract_class_ID =") + num(classId), where, true);
    AddCondition(patients::ContractInForceSql(QStringLiteral("D."), today), where, true);
    addSearchParts(boxes, rightToLeft, where);
    return where;
}

QString ContractedPatientsSql(int contract, int classId, long long today, const PickerSearch &boxes, bool rightToLeft)
{
    // Starts from the links, so a row stands for a link and not for a patient. The outer join to
    // Customers still drops links without a patient, since a.Is_Active=1 fails on nulls.
    return QStringLiteral(
               " Select z.Contract_id,z.Contract_class_ID,z.Contract_Card_ID,a.*,  b.name_e as TypeName_e,b.name_a "
               "as TypeName_a,c.name_e as NatName_e,  c.name_a as NatName_a  From ((( Customer_Contracts z Left "
               "outer join Customers a  on (z.Cust_id = a.Cust_id )) left outer join FileTypes b  on "
               "(a.File_Type=b.Item_id)) Left Outer Join LNational c  on (a.National_id=c.Item_id)) Left outer join "
               "Company_Contracts d on  (z.Contract_id = d.Contract_id) Where ")
           + ContractedPatientsCondition(contract, classId, today, boxes, rightToLeft)
           + QStringLiteral(" Order by a.Cust_name");
}

QString LinkCandidatesSql(int contract, const PickerSearch &boxes, bool rightToLeft)
{
    QString where;
    // Any link to this contract rules a patient out, whatever its class and whether or not the
    // contract is in force; links to other contracts do not matter.
    AddCondition(QStringLiteral("a.Cust_ID Not in  (select cust_Id from customer_Contracts where Contract_ID = ")
                     + num(contract) + QLatin1Char(')'),
                 where, true);
    AddCondition(QStringLiteral("a.Is_active<>0"), where, true);
    addSearchParts(boxes, rightToLeft, where);
    return QStringLiteral("Select a.*, b.name_e as TypeName_e, b.name_a as TypeName_a, c.name_e as NatName_e, "
                          "c.name_a as NatName_a From (Customers a Left Outer Join FileTypes b On "
                          "a.File_type = b.Item_id) Left Outer Join LNational c On a.National_id = c.Item_id Where ")
           + where + QStringLiteral(" Order by a.Cust_name");
}

// Ids of 0 or less and blank boxes for numbers and dates add no part. File numbers are checked
// before dates, so when both are wrong only the numbers are reported.
CustFilterResult CustFilterCondition(const CustFilterInput &input, bool rightToLeft)
{
    CustFilterResult r;
    // A reference into the result, so clearing r.condition on an error also discards the parts
    // gathered so far and no half-built filter gets out.
    QString &where = r.condition;
    if (input.fileType > 0)
        AddCondition(QStringLiteral("File_type=") + num(input.fileType), where, true);
    if (!input.fileNumbers.trimmed().isEmpty()) {
        QString bad;
        const std::optional<QString> numbers = NumberListCondition(input.fileNumbers, QStringLiteral("File_id"), &bad);
        if (!numbers) {
            r.errorE = QStringLiteral("'%1' is not a number or a range of two numbers.").arg(bad);
            r.errorA = QStringLiteral("'%1' ليس رقماً أو مدى من رقمين.").arg(bad);
            r.condition.clear();
            return r;
        }
        AddCondition(*numbers, where, true);
    }
    if (!input.regDates.trimmed().isEmpty()) {
        const DateRange range = ParseDateRange(input.regDates);
        // Each date a day of its calendar: no 31 February, no 30 Sha'ban 1448.
        if (!range.ok() || !dates::IsRealIntDate(range.from) || !dates::IsRealIntDate(range.to)) {
            r.errorE = range.ok() ? QStringLiteral("Incorrect date.") : range.errorE;
            r.errorA = range.ok() ? QStringLiteral("التاريخ غير صحيح.") : range.errorA;
            r.condition.clear();
            return r;
        }
        // The patients registered on the real days the typed dates name, each
        // registration date read with its row's adjustment.
        AddCondition(
            days::DatesSql({QStringLiteral("Reg_date"), QStringLiteral("iAdjust")}, range.from, range.to, input.adjust),
            where, true);
    }
    // Empty alias: this condition uses bare column names throughout, matching BrowserPatientsSql,
    // which reads Customers alone.
    AddCondition(PatientNameCondition(input.name, u"", rightToLeft), where, true);
    if (input.nationality > 0)
        AddCondition(QStringLiteral("National_id=") + num(input.nationality), where, true);
    // The company is reached through its classes, as the patient is matched by Class_id. With
    // company 4 and class 12 both parts are added, the subquery for 4 and Class_id=12.
    if (input.company > 0)
        AddCondition(QStringLiteral("Class_id In (Select Class_id From Classes Where Company_id=") + num(input.company)
                         + QLatin1Char(')'),
                     where, true);
    if (input.classId > 0)
        AddCondition(QStringLiteral("Class_id=") + num(input.classId), where, true);
    return r;
}

QString BrowserPatientsSql(int fileType, const QString &condition)
{
    QString where;
    // The file type is tested even when it is 0, unlike in CustFilterCondition, so the Where
    // clause has a part when `condition` is empty.
    AddCondition(QStringLiteral("File_type = ") + num(fileType), where, true);
    AddCondition(condition, where, true);
    return QStringLiteral("Select File_type, File_id, Cust_id, Cust_name, Cust_name_e From Customers Where ") + where
           + QStringLiteral(" Order By File_id, Cust_name;");
}

QString FilterFileTypesSql()
{
    return QStringLiteral("Select Item_id,Name_e,Name_a From FileTypes order by  [Item_id]");
}

QString FilterNationalsSql()
{
    return QStringLiteral("Select Item_id,Name_e,Name_a From LNational order by  [Item_id]");
}

QString FilterCompaniesSql()
{
    return QStringLiteral("Select Company_id,Name_e,Name_a From Company order by  [Company_id]");
}

// The company number goes in as it stands, with no special case for 0 as ContractClassesSql has.
QString FilterClassesSql(int company)
{
    return QStringLiteral("Select Class_id,Name_e,Name_a From Classes where Company_id=%1 order by  "
                          "[Class_id] ")
        .arg(company);
}

QString FileTypesSql()
{
    return QStringLiteral("Select * From FileTypes Order By Item_id;");
}

// The names come back as NameA and NameE, not Name_a and Name_e as in FileTypesSql, so the two
// results cannot be swapped. No order is asked for, so the rows may come in any.
QString MoveFileTypesSql()
{
    return QStringLiteral("Select Item_id,Name_a As NameA, Name_e As NameE From FileTypes ");
}

// Type and number are tested together, so the same number under another file type does not match.
QString FilePlaceCriteria(int fileType, int fileId)
{
    return QStringLiteral("(File_type=%1) And (File_id=%2)").arg(fileType).arg(fileId);
}

QString ContractRowCriteria(int contract)
{
    return QStringLiteral("Contract_id = ") + QString::number(contract);
}

// Extends the contract's own test: contract 7 and class 3 give "Contract_id = 7 And Class_id = 3".
// There are no outer brackets, so add them before combining it with an Or.
QString ContractClassRowCriteria(int contract, int classId)
{
    return ContractRowCriteria(contract) + QStringLiteral(" And Class_id = ") + QString::number(classId);
}

// The class is not tested, so a link is found whichever class of the contract it names.
QString ContractPatientLinkCriteria(qint64 custId, int contract)
{
    return QStringLiteral("(Cust_id=%1) And (Contract_id=%2)").arg(custId).arg(contract);
}

// Unlike ContractedPatientsSql this does not ask whether the contract is in force and sets no
// order. The tests on `d` drop patients without a link, despite the outer join.
QString ClassPatientsSql(int contract, int classId)
{
    return QStringLiteral(
               " Select a.*, b.name_e as TypeName_e,b.name_a as TypeName_a,  c.name_e as NatName_e, c.name_a as "
               "NatName_a, d.Contract_id,  d.Contract_Class_Id, d.Contract_Card_Id From ((Customers a left outer join "
               "FileTypes b  on (a.File_Type=b.Item_id)) Left Outer Join LNational c  on (a.National_id=c.Item_id)) "
               "Left Outer Join Customer_Contracts d  on (a.Cust_id =d.Cust_id ) ")
           + QStringLiteral(" Where (a.Is_Active=1) And (d.Contract_Class_Id = %1) And (d.Contract_Id = %2)")
                 .arg(classId)
                 .arg(contract);
}

// Covers the patient's rows under the contract in any class, since the class is no part of the
// test.
QString ClassPatientBillsCriteria(qint64 custId, int contract)
{
    return QStringLiteral("Cust_id=%1 And Contract_id=%2").arg(custId).arg(contract);
}

} // namespace PatientConditions
