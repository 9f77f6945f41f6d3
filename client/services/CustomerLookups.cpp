// The patient, contract and service look-ups over the data-access routines.
// Keys enter the SQL texts as numbers written by the program, never as text
// typed by a user.
#include "client/services/CustomerLookups.h"

#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "common/DutyAndBalance.h"
#include "common/InvoiceSettings.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

namespace {

// QString::number ignores the user's locale, so the SQL gets plain digits even when the interface
// is Arabic.
QString num(int value)
{
    return QString::number(value);
}

// Field reads that fail give the empty value.
Field *field(const ClientDataSet &ds, const char *name)
{
    return ds.FindField(QString::fromLatin1(name));
}

// A missing field, a null and a failed conversion all give 0, so callers cannot tell these from a
// stored 0.
int intOf(const ClientDataSet &ds, const char *name)
{
    try {
        const Field *f = field(ds, name);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

Currency moneyOf(const ClientDataSet &ds, const char *name)
{
    try {
        const Field *f = field(ds, name);
        return f && !f->IsNull() ? f->AsCurrency() : Currency();
    } catch (const std::exception &) {
        return Currency();
    }
}

QString textOf(const ClientDataSet &ds, const char *name)
{
    try {
        const Field *f = field(ds, name);
        // There is no null test as in the number readers; what a null field reads as is left to
        // AsString.
        return f ? f->AsString() : QString();
    } catch (const std::exception &) {
        return QString();
    }
}

// Anything unreadable counts as false. For Is_active this means that a patient whose flag is null
// is treated as inactive.
bool boolOf(const ClientDataSet &ds, const char *name)
{
    try {
        const Field *f = field(ds, name);
        return f && !f->IsNull() && f->AsBoolean();
    } catch (const std::exception &) {
        return false;
    }
}

bool hasRow(const ClientDataSet &ds)
{
    // Active comes first because a failed open leaves the set closed, and a closed set is not
    // asked whether it is empty.
    return ds.Active() && !ds.IsEmpty();
}

// Opens the SQL on `ds`; a failure has been shown and leaves it closed.
void open(ClientDataSet &ds, const QString &provider, const QString &sql)
{
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, provider, sql);
    if (ds.Active())
        ds.First();
}

QString customerSql(Currency custId)
{
    return QStringLiteral("Select * From Customers Where Cust_id=") + custId.toPlainString();
}

void missingPatient()
{
    ShowError(
        Vel::LangText(QStringLiteral("سجل المريض غير موجود."), QStringLiteral("The required record doesnt exists.")));
}

// Only informs the user. The look-ups still return true for an inactive patient, so a caller that
// must refuse him has to test Is_active.
void inactivePatient()
{
    ShowMsg(Vel::LangText(QStringLiteral("التعامل مع هذا المريض ممنوع."),
                          QStringLiteral("Dealing with this patient is prohibited.")));
}

// Picks the name column by the interface direction, so the text stored in a record stays in the
// language that was active when it was read.
QString fileTypeName(int fileType)
{
    return RemoteDLookup(QStringLiteral("FileTypes"),
                         Vel::AppRightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e"),
                         QStringLiteral("Item_id=") + num(fileType))
        .toString();
}

Currency amountOf(const QVariant &answer)
{
    const QString text = answer.toString().trimmed();
    const auto amount = Currency::parse(text);
    // Text that is not an amount raises an error instead of becoming zero, which would show up as
    // a settled balance.
    if (!amount)
        throw RemoteCallError(QStringLiteral("'%1' is not a valid amount").arg(text));
    return *amount;
}

} // namespace

// Fills rec from the patient's row, then adds the file type's name, the balance text and the class
// name by separate reads. It returns false only when no row could be read, whether the patient is
// missing or the open failed. The unnamed int is not used.
bool GetCustomerInfo(CustInfoRec &rec, int, Currency custId)
{
    // A record already holding this patient is returned as it stands, with no server call, so a
    // changed balance is not seen until the record is reset. A zero key is always looked up, so a
    // blank record does not pass for a loaded one.
    if (!custId.isZero() && rec.Cust_id == custId)
        return true;
    // Cleared before the query, so that a failed look-up does not leave the previous patient's
    // data behind.
    rec = CustInfoRec();
    ClientDataSet ds;
    open(ds, QStringLiteral("pron2"), customerSql(custId));
    if (!hasRow(ds)) {
        missingPatient();
        return false;
    }
    rec.Cust_id = custId;
    rec.File_type = intOf(ds, "File_type");
    rec.File_id = intOf(ds, "File_id");
    rec.Cust_name = textOf(ds, "Cust_name");
    rec.Cust_name_e = textOf(ds, "Cust_name_e");
    rec.Phone = textOf(ds, "Phone");
    rec.Card_id = textOf(ds, "Card_id");
    rec.Class_id = intOf(ds, "Class_id");
    rec.Debits = moneyOf(ds, "Debits");
    rec.Credits = moneyOf(ds, "Credits");
    rec.Is_active = boolOf(ds, "Is_active");
    // This flag is later handed to ServiceVatRates and so takes part in choosing the VAT rates.
    rec.IsNational = intOf(ds, "National_id") == 1;
    rec.FileTypeName = fileTypeName(rec.File_type);
    // Year 0 with month 0 asks for the current balance from the patient's own row, not for a
    // month's closing balance.
    rec.BalanceText = CustBalanceText(0, 0, custId);
    if (!rec.Is_active)
        inactivePatient();
    // Class 0 means no class. If the class row cannot be read, ClassName stays blank and the
    // look-up still succeeds.
    if (rec.Class_id > 0) {
        ClientDataSet cls;
        open(cls, QStringLiteral("prov23"),
             QStringLiteral("Select Name_a, Name_e From Classes Where Class_id=") + num(rec.Class_id));
        if (hasRow(cls))
            rec.ClassName = Vel::LangText(textOf(cls, "Name_a"), textOf(cls, "Name_e"));
    }
    return true;
}

// Reads the patient first and then his contract with its class terms. True means only that the
// patient was found: without a contract row the contract fields keep their blank values. A caller
// can tell by comparing rec.Contract_id with the number it asked for.
bool GetContractedCustomerInfo(int contractId, ContractedCustInfoRec &rec, Currency custId)
{
    // The record is kept only for the same patient under the same contract:
    // another contract's terms would price the invoice wrongly.
    if (!custId.isZero() && rec.Cust_id == custId && rec.Contract_id == contractId)
        return true;
    rec = ContractedCustInfoRec();
    {
        // The block gives this dataset its own scope, so it is gone before the second one with the
        // same name is opened.
        ClientDataSet ds;
        open(ds, QStringLiteral("GetContractedCustomerInfo"), customerSql(custId));
        if (!hasRow(ds)) {
            missingPatient();
            return false;
        }
        rec.Cust_id = custId;
        rec.File_type = intOf(ds, "File_type");
        rec.FileTypeName = fileTypeName(rec.File_type);
        rec.File_id = intOf(ds, "File_id");
        rec.Cust_name = textOf(ds, "Cust_name");
        rec.Cust_name_e = textOf(ds, "Cust_name_e");
        rec.Phone = textOf(ds, "Phone");
        rec.Debits = moneyOf(ds, "Debits");
        rec.Credits = moneyOf(ds, "Credits");
        rec.Is_active = boolOf(ds, "Is_active");
        rec.IsNational = intOf(ds, "National_id") == 1;
        rec.BalanceText = CustBalanceText(0, 0, custId);
        if (!rec.Is_active)
            inactivePatient();
    }
    ClientDataSet ds;
    // The outer joins start from the patient's contract row, so that row comes back even when its
    // class no longer exists. The class's coverage and bear amounts then read as zero and its
    // flags as false.
    open(ds, QStringLiteral("GetContractedCustomerInfo2"),
         QStringLiteral("Select c2.Contract_id, c2.Contract_Card_id,c2.Contract_Class_id, c3.Contract_Name_a, "
                        "c3.Contract_Name_e, c3.Is_active, c3.Date_Start, c3.Date_End, c3.Date_Stop, "
                        "c3.Payment_type,c3.Bear_Type,hasSpecialCost, c1.Name_A,c1.Name_e, "
                        "c1.Day_Coverage,c1.Year_Coverage,c1.Chronic_Year_Coverage, c1.Max_Day_Bear,c1.Must_pay , "
                        "c1.IsMaxDayBear , c3.Company_id From ((Customer_Contracts AS c2 Left outer Join "
                        "company_Contracts AS c3       On (c2.Contract_id = c3.Contract_id))Left outer Join "
                        "Contract_Classes AS c1           On ((c2.Contract_id = c1.Contract_id)and"
                        "(c2.Contract_Class_id=c1.Class_id)))  where (c2.Cust_Id =")
             + custId.toPlainString() + QStringLiteral(") and (c2.Contract_id=") + num(contractId)
             + QStringLiteral(")"));
    if (hasRow(ds)) {
        rec.Company_id = intOf(ds, "Company_id");
        // Taken from the row and not from the parameter. When no row is found the number stays
        // blank, the test at the top does not match, and the next call for that contract reads
        // again.
        rec.Contract_id = intOf(ds, "Contract_id");
        rec.Contract_Name_A = textOf(ds, "Contract_Name_a");
        rec.Contract_Name_e = textOf(ds, "Contract_Name_e");
        rec.HasSpecialCost = boolOf(ds, "hasSpecialCost");
        rec.Payment_type = intOf(ds, "Payment_type");
        rec.Bear_Type = intOf(ds, "Bear_Type");
        rec.Contract_Class_id = intOf(ds, "Contract_Class_id");
        rec.ClassName_A = textOf(ds, "Name_A");
        rec.ClassName_E = textOf(ds, "Name_e");
        rec.Contract_Card_id = textOf(ds, "Contract_Card_id");
        rec.Day_Coverage = moneyOf(ds, "Day_Coverage");
        rec.Year_Coverage = moneyOf(ds, "Year_Coverage");
        rec.Chronic_Year_Coverage = moneyOf(ds, "Chronic_Year_Coverage");
        rec.Max_Day_Bear = moneyOf(ds, "Max_Day_Bear");
        rec.IsMaxDayBear = boolOf(ds, "IsMaxDayBear");
    }
    return true;
}

// Works out a service's price, VAT and class discount for a patient without a contract. The
// figures as stored are kept in rec.Service, and the ones derived from them go to Cost, VAT and
// GrVAT.
void GetProcInfo(const CustInfoRec &cust, int procId, ProcInfoRec &rec, double defaultCost, bool useOfferCost,
                 const TaxSettings &tax)
{
    // Patient, service and the offer choice must all match for the record to be reused.
    // defaultCost and tax are not compared, so a caller that changes only those has to pass a
    // fresh record.
    if (rec.Proc_id == procId && rec.Cust_id == cust.Cust_id && rec.UseOfferCost == useOfferCost)
        return;
    ClientDataSet ds;
    open(ds, QStringLiteral("GetProcInfo2"),
         QStringLiteral("Select  Proc_a.VAT as Grvat ,Proc_b.Name_a,  Proc_b.Name_e,Proc_b.VAT,Proc_b.Cost,"
                        "Proc_b.Offer_cost  , Proc_b.Is_active, Proc_b.Group_id From Proc_b left join Proc_a on "
                        "(Proc_b.group_ID=Proc_a.Item_ID)  Where (Proc_id=")
             + num(procId) + u')');
    // Clears every earlier value, including Pat_disc and NoClass, which are set on only one of the
    // two paths below. There is no row test: an unknown service gives zero amounts through the
    // field readers.
    rec = ProcInfoRec();
    rec.Proc_id = procId;
    rec.Cust_id = cust.Cust_id;
    rec.UseOfferCost = useOfferCost;
    // The values go in by position: group, list cost, offer cost, service VAT, group VAT. The last
    // four share one type, so a swapped pair would still compile.
    rec.Service = {intOf(ds, "Group_id"), moneyOf(ds, "Cost"), moneyOf(ds, "Offer_cost"), moneyOf(ds, "VAT"),
                   moneyOf(ds, "Grvat")};
    rec.Cost =
        ServiceUnitCost(rec.Service.listCost, rec.Service.offerCost, useOfferCost, Currency::fromDouble(defaultCost));
    const VatRates rates = ServiceVatRates(tax, rec.Service.serviceVat, rec.Service.groupVat, cust.IsNational);
    rec.VAT = rates.vat;
    rec.GrVAT = rates.grVat;
    // The same dataset is used again for the class discount. Closing it here is fine because the
    // service's values are already copied into rec.
    ds.Close();
    // With class 4, the discount comes from the Classes_cost row for class 4 and this service;
    // without such a row Pat_disc keeps its blank value. With class 0 nothing is queried, and the
    // unit cost is also stored as PlainCost.
    if (cust.Class_id != 0) {
        open(ds, QStringLiteral("GetProcInfo"),
             QStringLiteral("Select  Pat_disc From Classes_cost Where (Class_id=") + num(cust.Class_id)
                 + QStringLiteral(") And (Proc_id=") + num(procId) + u')');
        if (hasRow(ds))
            rec.Pat_disc = moneyOf(ds, "Pat_disc");
    } else {
        rec.PlainCost = rec.Cost;
        rec.NoClass = true;
    }
}

// Reads a service's terms within the patient's contract class: the service's own, its group's, and
// the contract's special cost. It only gathers them; the discount and net cost are left at zero
// for later calculation.
void GetContractedProcInfo(const ContractedCustInfoRec &cust, int procId, ContractedProcInfoRec &rec,
                           const TaxSettings &tax)
{
    // Only the service number is compared. The caller has to start from a fresh record when the
    // patient, contract or class changes, or the terms of the earlier one are kept.
    if (rec.Proc_id == procId)
        return;
    ClientDataSet ds;
    // The class's service row is required, and the other tables are outer joined. A missing group
    // row or special cost therefore reads as zero, the same as a stored zero.
    open(ds, QStringLiteral("GetContractedProcInfo"),
         QStringLiteral(
             "SELECT a.Proc_ID AS Proc_ID ,Name_A AS Proc_nameA , Name_e AS Proc_nameE,c.Cost AS Proc_Cost, "
             "Is_Excepted as Is_Excepted ,A.Group_id as Group_id ,b.Discount as  Gr_Discount,b.Bear_Percent as  "
             "Gr_Bear_Percent,b.Bear_Amount as Gr_Bear_Amount,Max_Day_Bear as  Gr_Max_Day_Bear,b.Coverage as "
             "Gr_Coverage,Bear_Type as Gr_Bear_Type,a.Discount as Serv_Discount,a.Bear_Percent as "
             "Serv_Bear_Percent ,a.Bear_Amount as Serv_Bear_Amount,a.Coverage as Serv_Coverage,D.Cost as Serv_Cost "
             ",A.Vat , B.vat as GRvat  FROM (((  Classes_Service_Info as A Left Outer join Classes_Group_Info as B  "
             "on (A.Group_Id= B.Group_Id) and (A.Contract_ID = B.Contract_id)and (A.Class_ID = B.Class_id)) Left "
             "outer join  Proc_b  as C   on (A.proc_Id= C.proc_Id)) left Outer join Contract_Service_Cost as D   on "
             "(A.proc_Id= D.proc_Id)and (A.Contract_ID = D.Contract_id))  where A.proc_Id=")
             + num(procId) + QStringLiteral(" and A.Class_id=") + num(cust.Contract_Class_id) + QStringLiteral(" and ")
             + QStringLiteral("A.Contract_Id=") + num(cust.Contract_id));
    // Here rec is left untouched, unlike in GetProcInfo, and may still describe the previous
    // service. Comparing rec.Proc_id with the requested number shows whether the look-up
    // succeeded.
    if (!hasRow(ds))
        return;
    rec.Proc_id = procId;
    rec.Proc_nameA = textOf(ds, "Proc_nameA");
    rec.Proc_nameE = textOf(ds, "Proc_nameE");
    // A row numbered 0 or below keeps its names but gets no terms: all amounts are zeroed and the
    // group is set to -1. Each field is cleared by hand because rec was not reset and may hold
    // another service's values.
    if (procId <= 0) {
        rec.Is_Excepted = false;
        rec.Group_id = -1;
        rec.Proc_Cost = rec.Gr_Discount = rec.Gr_Bear_Percent = rec.Gr_Bear_Amount = rec.Gr_Max_Day_Bear =
            rec.Gr_Coverage = rec.Serv_Discount = rec.Serv_Bear_Percent = rec.Serv_Bear_Amount = rec.Serv_Coverage =
                rec.Serv_Cost = rec.Discount = rec.NetCost = rec.VAT = rec.GrVAT = Currency();
        rec.Gr_Bear_Type = 0;
        return;
    }
    rec.Proc_Cost = moneyOf(ds, "Proc_Cost");
    rec.Is_Excepted = boolOf(ds, "Is_Excepted");
    rec.Group_id = intOf(ds, "Group_id");
    rec.Gr_Discount = moneyOf(ds, "Gr_Discount");
    rec.Gr_Bear_Percent = moneyOf(ds, "Gr_Bear_Percent");
    rec.Gr_Bear_Amount = moneyOf(ds, "Gr_Bear_Amount");
    rec.Gr_Max_Day_Bear = moneyOf(ds, "Gr_Max_Day_Bear");
    rec.Gr_Coverage = moneyOf(ds, "Gr_Coverage");
    rec.Gr_Bear_Type = intOf(ds, "Gr_Bear_Type");
    rec.Serv_Discount = moneyOf(ds, "Serv_Discount");
    rec.Serv_Bear_Percent = moneyOf(ds, "Serv_Bear_Percent");
    rec.Serv_Bear_Amount = moneyOf(ds, "Serv_Bear_Amount");
    rec.Serv_Coverage = moneyOf(ds, "Serv_Coverage");
    rec.Serv_Cost = moneyOf(ds, "Serv_Cost");
    // The service's and the group's own VAT go in together with the patient's IsNational flag, by
    // the same rule as for patients without a contract.
    const VatRates rates = ServiceVatRates(tax, moneyOf(ds, "Vat"), moneyOf(ds, "GRvat"), cust.IsNational);
    rec.VAT = rates.vat;
    rec.GrVAT = rates.grVat;
    // These two are not read from the row. Without this line the amounts worked out for the
    // previous service would remain.
    rec.Discount = rec.NetCost = Currency();
}

// Uses the tax settings of the loaded SetupData. The longer overload lets a caller supply its own.
void GetProcInfo(const CustInfoRec &cust, int procId, ProcInfoRec &rec, double defaultCost, bool useOfferCost)
{
    GetProcInfo(cust, procId, rec, defaultCost, useOfferCost, TaxSettingsOf(SetupData));
}

void GetContractedProcInfo(const ContractedCustInfoRec &cust, int procId, ContractedProcInfoRec &rec)
{
    GetContractedProcInfo(cust, procId, rec, TaxSettingsOf(SetupData));
}

// Gives debits minus credits, so debits of 500 and credits of 200 make 300, and a patient in
// credit has a negative balance. Year and month together choose that month's closing figures; both
// zero choose the current ones.
Currency GetCustBalance(int year, int month, Currency custId)
{
    // Year 2020 with month 0 makes the two sides differ and is refused, as is month 5 with year 0.
    // The zero returned then looks like a settled balance; only the message tells them apart.
    if ((year == 0) != (month == 0)) {
        ShowError(QStringLiteral("[CustBalance]\n")
                  + Vel::LangText(QStringLiteral("يجب إهمال إدخال رقم العام والشهر أو إدخالهما معاً."),
                                  QStringLiteral("You can ignore both year and month or specify both of them.")));
        return Currency();
    }
    const QString key = custId.toPlainString();
    // Testing the year alone is enough, since the check above has ensured that the month is given
    // too.
    if (year != 0)
        return amountOf(RemoteDLookup(QStringLiteral("Cust_ledger"), QStringLiteral("End_debits - End_credits"),
                                      QStringLiteral("(Cust_id=") + key + QStringLiteral(") And ")
                                          + QStringLiteral("(Year_id=") + num(year) + QStringLiteral(") And ")
                                          + QStringLiteral("(Month_id=") + num(month) + u')'));
    return amountOf(RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Debits - Credits"),
                                  QStringLiteral("Cust_id=") + key));
}

// Passes year and month on under the same rule, so 0 and 0 describe the current balance. An answer
// that is not an amount raises RemoteCallError through here.
QString CustBalanceText(int year, int month, Currency custId)
{
    return BalanceSideText(GetCustBalance(year, month, custId), Vel::AppRightToLeft());
}
