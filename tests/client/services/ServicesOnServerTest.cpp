// The client's business services against the application server on
// loopback: patient, contract and service look-ups with their messages, a
// patient search by a name holding an apostrophe, "%" and "_", ledger
// posting with exact money and the refused cash posting, the cash of a
// date, doctor duty, reservation expiry, waiting-list entries, list fills
// and the claim-kind picker.
#include "client/FreshServerClient.h"

#include "client/core/Claim_Type_Select.h"
#include "client/core/ReservationExpiry.h"
#include "client/services/CustomerLookups.h"
#include "client/services/DoctorDuty.h"
#include "client/services/LedgerPosting.h"
#include "client/services/ListFills.h"
#include "client/services/WaitingList.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/PatientSearch.h"
#include "common/SetupData.h"
#include "platform/base/MoneyDisplay.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/IntegerField.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <QTimer>

namespace {

// Amounts with decimals are parsed from text, so a value such as 75.0001 never passes through a
// double. The parse result is dereferenced at once, so the text must be a valid amount.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// The value comes back as text, so a numeric column compares as "2" rather than 2, and a caller
// wanting a number converts it. The criteria are an SQL condition in their own right, quotes
// included.
QString lookup(const char *table, const char *expression, const QString &criteria)
{
    return RemoteDLookup(QString::fromLatin1(table), QString::fromLatin1(expression), criteria).toString();
}

// Seeds the patients and services that the tests below share. Patient 1001 has class 3 and
// National_id 1, 1002 has no class, and 1003 is inactive. Services 940 and 941 lie in group 90.
// Many expected amounts are worked out from these rows, so changing one here changes results in
// several tests.
class ServicesOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        // The language is application-wide and most expected messages are English, so it is set
        // for each test instead of being left as an earlier one had it.
        Vel::SetAppRightToLeft(false);
        // The settings are a global as well; starting from default values keeps one test's tax or
        // calendar choice out of the next.
        SetupData = TAppSetupDataRec();
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into FileTypes Values (7, 'عام', 'General')",
            "Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values (3, 0, 'ذهبية', 'Gold')",
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, Phone, "
            "Class_id, Card_id, Debits, Credits, Is_active) Values "
            "(1001, 7, 10, 'أحمد', 'Ahmad', 1, '0551', 3, 'C1', 250.5, 50.25, 1), "
            "(1002, 7, 11, 'سعيد', 'Saeed', 2, '0552', 0, 'C2', 10, 40, 1), "
            "(1003, 7, 12, 'منع', 'Blocked', 0, '0553', 0, 'C3', 0, 0, 0)",
            "Insert Into Proc_a (Item_id, Name_a, Name_e, VAT) Values (90, 'مجموعة', 'Group', 10)",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active, VAT) Values "
            "(940, 90, 'خدمة', 'Service', 0, 120, 1, 15), (941, 90, 'أشعة', 'X-ray', 200, 0, 1, 5)",
            "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Values (3, 940, 90, 12.5)",
        }));
    }
};

// The record passed in serves as its own cache: the key it already holds decides whether the
// server is asked again. The test therefore changes the stored row behind it and watches which
// name comes back.
TEST_F(ServicesOnServer, PatientLookupReadsOnceAndTellsAboutMissingAndBlockedPatients)
{
    CustInfoRec rec;
    ASSERT_TRUE(GetCustomerInfo(rec, 0, Currency(1001)));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(rec.Cust_id, Currency(1001));
    EXPECT_EQ(rec.File_type, 7);
    EXPECT_EQ(rec.File_id, 10);
    EXPECT_EQ(rec.Cust_name, QStringLiteral("أحمد"));
    EXPECT_EQ(rec.Cust_name_e, QStringLiteral("Ahmad"));
    EXPECT_EQ(rec.Phone, QStringLiteral("0551"));
    EXPECT_EQ(rec.Card_id, QStringLiteral("C1"));
    EXPECT_EQ(rec.FileTypeName, QStringLiteral("General"));
    EXPECT_EQ(rec.Class_id, 3);
    EXPECT_EQ(rec.ClassName, QStringLiteral("Gold"));
    EXPECT_EQ(rec.Debits, money("250.5"));
    EXPECT_EQ(rec.Credits, money("50.25"));
    // 250.5 debits less 50.25 credits leave 200.25, and the word names the side that is larger.
    EXPECT_EQ(rec.BalanceText, QStringLiteral("200.25 Debitor"));
    EXPECT_TRUE(rec.Is_active);
    // The seeded National_id is 1 here; patient 1002 has 2 and is expected below not to be
    // national.
    EXPECT_TRUE(rec.IsNational);

    // The same key reads nothing; a cleared key reads again.
    ASSERT_NO_FATAL_FAILURE(store({"Update Customers Set Cust_name_e = 'Changed' Where Cust_id = 1001"}));
    ASSERT_TRUE(GetCustomerInfo(rec, 0, Currency(1001)));
    EXPECT_EQ(rec.Cust_name_e, QStringLiteral("Ahmad"));
    rec.Cust_id = Currency();
    Vel::SetAppRightToLeft(true);
    ASSERT_TRUE(GetCustomerInfo(rec, 0, Currency(1001)));
    // Set back before the next look-ups, whose expected texts are English again.
    Vel::SetAppRightToLeft(false);
    // This column is the same in both languages, so the new value proves a fresh read. The file
    // type, class and balance texts below follow the language instead.
    EXPECT_EQ(rec.Cust_name_e, QStringLiteral("Changed"));
    EXPECT_EQ(rec.FileTypeName, QStringLiteral("عام"));
    EXPECT_EQ(rec.ClassName, QStringLiteral("ذهبية"));
    EXPECT_EQ(rec.BalanceText, QStringLiteral("200.25 مدين"));

    CustInfoRec other;
    ASSERT_TRUE(GetCustomerInfo(other, 0, Currency(1002)));
    // 10 debits less 40 credits is -30: the sign is dropped, the word carries it, and two decimals
    // are shown.
    EXPECT_EQ(other.BalanceText, QStringLiteral("30.00 Creditor"));
    EXPECT_FALSE(other.IsNational);
    // Class_id is 0 for this patient and no such class is stored, which leaves the name empty
    // without a message.
    EXPECT_TRUE(other.ClassName.isEmpty());
    EXPECT_EQ(messages.count(), 0);

    struct Case
    {
        int key;
        // A blocked patient still answers true with the record filled; only the message differs. A
        // caller that must stop for such a patient has to look at Is_active, not at the answer.
        bool answer;
        MessageIcon icon;
        const char *text;
    };
    const Case cases[] = {
        {9999, false, MessageIcon::Error, "The required record doesnt exists."},
        {0, false, MessageIcon::Error, "The required record doesnt exists."}, // no patient is no success
        {1003, true, MessageIcon::Information, "Dealing with this patient is prohibited."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        messages.clear();
        // A new record for each case, so that no key from the case before can suppress the read.
        CustInfoRec r;
        EXPECT_EQ(GetCustomerInfo(r, 0, Currency(c.key)), c.answer);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().icon, c.icon);
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(c.text));
        EXPECT_EQ(r.Cust_name_e, c.answer ? QStringLiteral("Blocked") : QString())
            << "the record holds the patient or is cleared";
    }
}

TEST_F(ServicesOnServer, BalanceOfAMonthOrOfThePatientTotals)
{
    // The customer ledger takes the date as yyyymmdd, then debits and credits, so this posts
    // 75.0001 as a debit in March 2026.
    ASSERT_NO_FATAL_FAILURE(
        post([](Ledgers &l) { return l.UpdateCustLedger(1002, 20260310, money("75.0001"), Currency()); }));
    EXPECT_EQ(GetCustBalance(2026, 3, Currency(1002)), money("75.0001"));
    // The seeded totals of 10 and 40 do not take part: adding to them would give 45.0001. Posting
    // replaces the patient's totals with those of the ledger.
    EXPECT_EQ(GetCustBalance(0, 0, Currency(1002)), money("75.0001")) << "the totals follow the latest month";
    // Shown as money shows: two places while the settings round to two,
    // every place the balance has when they do not.
    EXPECT_EQ(CustBalanceText(2026, 3, Currency(1002)), QStringLiteral("75.00 Debitor"));
    MoneyDisplay::setRoundedToTwo(false);
    EXPECT_EQ(CustBalanceText(2026, 3, Currency(1002)), QStringLiteral("75.0001 Debitor"));
    // The rounding choice is global, so it is put back for whatever runs next.
    MoneyDisplay::setRoundedToTwo(true);
    EXPECT_EQ(messages.count(), 0);

    // A year without a month is neither a month's balance nor the totals. It answers zero and
    // shows one message, so zero alone does not tell a caller that the balance is nil.
    EXPECT_EQ(GetCustBalance(2026, 0, Currency(1002)), Currency());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("[CustBalance]\nYou can ignore both year and month or specify both of them."));
}

TEST_F(ServicesOnServer, ServicePriceClassDiscountAndVatRates)
{
    CustInfoRec classed, plain;
    ASSERT_TRUE(GetCustomerInfo(classed, 0, Currency(1001)));
    ASSERT_TRUE(GetCustomerInfo(plain, 0, Currency(1002)));

    // Default settings leave tax off, which is why both rates are expected to be zero although 940
    // stores 15 and its group 10.
    TaxSettings tax;
    ProcInfoRec rec;
    GetProcInfo(plain, 940, rec, 150, false, tax);
    EXPECT_EQ(rec.Proc_id, 940);
    // The list price of 940 is 0, so the 150 passed in is used.
    EXPECT_EQ(rec.Cost, Currency(150)) << "no list price: the default cost";
    EXPECT_EQ(rec.PlainCost, Currency(150));
    EXPECT_TRUE(rec.NoClass);
    EXPECT_EQ(rec.VAT, Currency());
    EXPECT_EQ(rec.GrVAT, Currency());

    // Emptied because a record that already holds service 940 would not be read again, and the
    // class discount and offer price would never arrive.
    rec = ProcInfoRec();
    GetProcInfo(classed, 940, rec, 150, true, tax);
    EXPECT_EQ(rec.Cost, Currency(120)) << "the offer price";
    // The discount comes from the Classes_cost row for class 3 and service 940; having such a row
    // is also what turns NoClass off.
    EXPECT_EQ(rec.Pat_disc, money("12.5"));
    EXPECT_FALSE(rec.NoClass);
    EXPECT_EQ(rec.PlainCost, Currency());

    // The same service again reads nothing, whatever the settings.
    tax.UseTax = tax.Each_Service_has_its_own_ratio = true;
    GetProcInfo(classed, 940, rec, 150, true, tax);
    // A new read with these settings would have brought the service's own rate of 15, so zero
    // shows that the record was kept. A caller who changes the tax settings must clear the record
    // first.
    EXPECT_EQ(rec.VAT, Currency());

    struct Case
    {
        // The first three choose where the rate comes from: the service, its group or the single
        // ratio. The last turns on the exemption, which needs a national patient to have an
        // effect.
        bool own, group, one, avoid;
        const CustInfoRec *patient;
        int vat, grVat;
    };
    // Service 941 stores 5, its group 10 and the single ratio is 15, so the number shows which
    // source was used. The group rate stays 10 with any source chosen, unless the patient is
    // exempt. With no source chosen both are 0, even with tax on. The fourth row has the exemption
    // on but a patient who is not national, so 15 stays.
    const Case cases[] = {
        {true, false, false, false, &plain, 5, 10},  {false, true, false, false, &plain, 10, 10},
        {false, false, true, false, &plain, 15, 10}, {false, false, true, true, &plain, 15, 10},
        {false, false, true, true, &classed, 0, 0}, // a citizen with the exemption
        {false, false, false, false, &plain, 0, 0},
    };
    for (const Case &c : cases) {
        TaxSettings t;
        t.UseTax = true;
        t.Each_Service_has_its_own_ratio = c.own;
        t.Each_group_is_subject_to_its_own_ratio = c.group;
        t.One_ratio_for_all_services = c.one;
        t.Avoid_Saudian_of_tax = c.avoid;
        t.Tax_Ratio = Currency(15);
        ProcInfoRec r;
        GetProcInfo(*c.patient, 941, r, 0, false, t);
        EXPECT_EQ(r.Cost, Currency(200));
        EXPECT_EQ(r.VAT, Currency(c.vat)) << c.own << c.group << c.one << c.avoid;
        EXPECT_EQ(r.GrVAT, Currency(c.grVat)) << c.own << c.group << c.one << c.avoid;
    }

    // Without tax settings of its own the read takes those of the settings cache.
    const TAppSetupDataRec saved = SetupData;
    SetupData.UseTax = SetupData.One_ratio_for_all_services = true;
    // 17.5 differs from the stored 5, 10 and 15, so it can only have come from the settings cache.
    SetupData.Tax_Ratio = money("17.5");
    ProcInfoRec cached;
    GetProcInfo(plain, 941, cached, 0, false);
    // Restored right after the read, so that the changed settings reach this one call only.
    SetupData = saved;
    EXPECT_EQ(cached.VAT, money("17.5"));
    EXPECT_EQ(cached.GrVAT, Currency(10));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(ServicesOnServer, ContractedPatientAndServiceTerms)
{
    // Patient 1001 is in two contracts. Contract 5 has a class with limits, terms for group 90 and
    // for service 941, and a special price. Contract 6 names class 1 for the patient but stores no
    // such class, to show what a look-up leaves when the terms are absent.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into company_Contracts (Contract_id, Company_id, Is_active, Contract_Name_a, Contract_Name_e, "
        "Responsible_Name_a, Responsible_Name_e, Payment_type, HasSpecialCost, Bear_Type) Values "
        "(5, 2, 1, 'عقد', 'Contract A', 'م', 'R', 1, 1, 1), (6, 3, 1, 'عقد ب', 'Contract B', 'م', 'R', 0, 0, 0)",
        "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
        "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 5, 'أ', 'Class A', 300, 5000.5, 1000, 50, 1)",
        "Insert Into Customer_Contracts Values (1001, 5, 4, 'CARD-9'), (1001, 6, 1, 'CARD-6')",
        "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
        "Max_Day_Bear, Coverage, Bear_Type, VAT) Values (4, 5, 90, 10, 20, 0, 30, 1000, 1, 10)",
        "Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
        "Bear_Percent, Bear_Amount, Coverage, VAT) Values (4, 5, 90, 941, 1, 5, 25, 7.5, 500, 15)",
        "Insert Into Contract_Service_Cost Values (5, 90, 941, 180, 0)",
    }));

    ContractedCustInfoRec cust;
    ASSERT_TRUE(GetContractedCustomerInfo(5, cust, Currency(1001)));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(cust.Cust_name_e, QStringLiteral("Ahmad"));
    EXPECT_EQ(cust.FileTypeName, QStringLiteral("General"));
    EXPECT_EQ(cust.BalanceText, QStringLiteral("200.25 Debitor"));
    EXPECT_EQ(cust.Company_id, 2);
    EXPECT_EQ(cust.Contract_id, 5);
    EXPECT_EQ(cust.Contract_Class_id, 4);
    EXPECT_EQ(cust.Contract_Name_e, QStringLiteral("Contract A"));
    EXPECT_EQ(cust.Contract_Card_id, QStringLiteral("CARD-9"));
    EXPECT_EQ(cust.ClassName_E, QStringLiteral("Class A"));
    EXPECT_EQ(cust.Payment_type, 1);
    EXPECT_EQ(cust.Bear_Type, 1);
    EXPECT_TRUE(cust.HasSpecialCost);
    EXPECT_EQ(cust.Day_Coverage, Currency(300));
    EXPECT_EQ(cust.Year_Coverage, money("5000.5"));
    EXPECT_EQ(cust.Chronic_Year_Coverage, Currency(1000));
    EXPECT_EQ(cust.Max_Day_Bear, Currency(50));
    EXPECT_TRUE(cust.IsMaxDayBear);
    EXPECT_TRUE(cust.IsNational);

    // The same patient under another contract reads that contract's terms.
    ContractedCustInfoRec second = cust;
    ASSERT_TRUE(GetContractedCustomerInfo(6, second, Currency(1001)));
    // The copy began as patient 1001 under contract 5, so a changed contract here shows that
    // patient and contract together form the key.
    EXPECT_EQ(second.Contract_id, 6);
    EXPECT_EQ(second.Company_id, 3);
    EXPECT_EQ(second.Contract_Card_id, QStringLiteral("CARD-6"));
    EXPECT_FALSE(second.HasSpecialCost);
    EXPECT_TRUE(second.ClassName_E.isEmpty()) << "the contract has no class 1";
    // The copy held 300 from contract 5. It must be overwritten even though no class row was
    // found, or one contract's limits would be applied under another.
    EXPECT_EQ(second.Day_Coverage, Currency());
    // The same patient and contract read nothing.
    ASSERT_NO_FATAL_FAILURE(store({"Update Customer_Contracts Set Contract_Card_id = 'NEW' Where Contract_id = 5"}));
    ASSERT_TRUE(GetContractedCustomerInfo(5, cust, Currency(1001)));
    EXPECT_EQ(cust.Contract_Card_id, QStringLiteral("CARD-9"));

    TaxSettings tax;
    tax.UseTax = tax.Each_Service_has_its_own_ratio = true;
    ContractedProcInfoRec terms;
    GetContractedProcInfo(cust, 941, terms, tax);
    EXPECT_EQ(terms.Proc_id, 941);
    EXPECT_EQ(terms.Proc_nameE, QStringLiteral("X-ray"));
    EXPECT_TRUE(terms.Is_Excepted);
    EXPECT_EQ(terms.Group_id, 90);
    // Two prices are kept apart: 200 is the service's list price, and 180 on the next line is the
    // one agreed in Contract_Service_Cost.
    EXPECT_EQ(terms.Proc_Cost, Currency(200));
    EXPECT_EQ(terms.Serv_Cost, Currency(180));
    EXPECT_EQ(terms.Gr_Discount, Currency(10));
    EXPECT_EQ(terms.Gr_Bear_Percent, Currency(20));
    EXPECT_EQ(terms.Gr_Max_Day_Bear, Currency(30));
    EXPECT_EQ(terms.Gr_Coverage, Currency(1000));
    EXPECT_EQ(terms.Gr_Bear_Type, 1);
    EXPECT_EQ(terms.Serv_Discount, Currency(5));
    EXPECT_EQ(terms.Serv_Bear_Percent, Currency(25));
    EXPECT_EQ(terms.Serv_Bear_Amount, money("7.5"));
    EXPECT_EQ(terms.Serv_Coverage, Currency(500));
    EXPECT_EQ(terms.VAT, Currency(15)) << "a citizen patient, the exemption off: its own rate";
    EXPECT_EQ(terms.GrVAT, Currency(10));

    // Service 940 has neither class terms nor a contract price here, although its group has terms.
    // The call returns nothing to say so: a caller notices only because Proc_id is still 941, and
    // must not use the remaining fields for 940.
    const ContractedProcInfoRec before = terms;
    GetContractedProcInfo(cust, 940, terms, tax);
    EXPECT_EQ(terms.Proc_id, before.Proc_id) << "a service without terms leaves the record";
    EXPECT_EQ(terms.Serv_Cost, before.Serv_Cost);

    ContractedCustInfoRec missing;
    EXPECT_FALSE(GetContractedCustomerInfo(5, missing, Currency(4242)));
    EXPECT_EQ(messages.lastText(), QStringLiteral("The required record doesnt exists."));
}

TEST_F(ServicesOnServer, PatientSearchFindsTypedQuotesPercentAndUnderscoreLiterally)
{
    // Each name departs from the typed text in one way. As wildcards, "%" and "_" would also match
    // 2003 ("5zzX1") and 2004 ("5%X1"), and 2005 lacks the apostrophe. The doubled quote is SQL
    // for a single one.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) Values "
        "(2001, 7, 21, 'x', 'O''Brien 5%_1', 1), (2002, 7, 22, 'x', 'O''Brien 5%_1 Jr', 1), "
        "(2003, 7, 23, 'x', 'O''Brien 5zzX1', 1), (2004, 7, 24, 'x', 'O''Brien 5%X1', 1), "
        "(2005, 7, 25, 'x', 'OBrien 5%_1', 1)",
    }));
    const auto found = [this](const QString &condition) {
        ClientDataSet *ds = nullptr;
        OpenRemoteDataSet(ds, QStringLiteral("Cust_Select"),
                          QStringLiteral("Select Cust_id From Customers Where ") + condition
                              + QStringLiteral(" Order By Cust_id"));
        QList<int> ids;
        // A query that did not open gives an empty list, which fails every check below because
        // each expects at least one id.
        if (ds->Active())
            for (ds->First(); !ds->Eof(); ds->Next())
                ids << ds->FieldByName(QStringLiteral("Cust_id")).AsInteger();
        return ids;
    };
    const QString typed = QStringLiteral("O'Brien 5%_1");
    // 2002 is found too: the typed text only has to begin the name, and "Jr" may follow.
    EXPECT_EQ(found(PatientNameCondition(typed, u"", false)), (QList<int>{2001, 2002}));
    // The second part narrows the first, leaving the one name that also holds "Jr".
    EXPECT_EQ(found(PatientNameCondition(typed, u"Jr", false)), (QList<int>{2002}));
    // "5*1" admits "5zzX1" and "5%X1" as well, while 2005 stays out for want of the apostrophe.
    EXPECT_EQ(found(PatientNameCondition(u"O'Brien 5*1", u"", false)), (QList<int>{2001, 2002, 2003, 2004}))
        << "a typed star stands for any text";
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(ServicesOnServer, TheCashOfTheLedgerAndOfADate)
{
    ASSERT_NO_FATAL_FAILURE(post([](Ledgers &l) { return l.UpdateCashLedger(20260105, money("500.5"), Currency()); }));
    EXPECT_EQ(dm.MethodAdminClient()->CashAmount(), money("500.5"));
    // Paying out exactly what is there is the edge case: the posting is accepted and the cash ends
    // at zero.
    ASSERT_NO_FATAL_FAILURE(post([](Ledgers &l) { return l.UpdateCashLedger(20260110, Currency(), money("500.5")); }));
    EXPECT_EQ(dm.MethodAdminClient()->CashAmount(), Currency());

    // Only two of these vouchers should count: 300.25 in on the 10th and 100.0001 out on the 12th.
    // The 999 has another Pay_method and the 5 is marked deleted.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_method, Deleted) Values "
        "(0, 1, 20260110, 0, 300.25, 0, 0), (4, 1, 20260112, 100.0001, 0, 0, 0), "
        "(0, 2, 20260110, 0, 999, 1, 0), (3, 1, 20260111, 0, 5, 0, 1)",
    }));
    // A one-row data set built in memory, there to supply a date field for the overload that takes
    // a field instead of a number.
    ClientDataSet row;
    row.Add<IntegerField>(QStringLiteral("Trans_date"));
    row.CreateDataSet();
    row.Append();
    row.FieldByName(QStringLiteral("Trans_date")).SetAsInteger(20260111);
    EXPECT_EQ(CashAmountOfDate(row.FieldByName(QStringLiteral("Trans_date"))), money("300.25"));
    // The amount runs up to and including the date: 300.25 less 100.0001 is 200.2499. The 11th,
    // with no voucher that counts, still had the 300.25 of the day before.
    EXPECT_EQ(CashAmountOfDate(20260112), money("200.2499"));
    // The ledger was given 500.5 on the 5th, yet the 9th answers zero: the cash of a date is
    // summed from the vouchers, not read from the ledger.
    EXPECT_EQ(CashAmountOfDate(20260109), Currency());
}

TEST_F(ServicesOnServer, DoctorDutyByWeekDayAndTime)
{
    // Day 1 is Saturday, and times are hours and minutes written as one number, so 1400 is two in
    // the afternoon. The gap from 1400 to 1600 provides the case of a working day outside the
    // shifts.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end) Values "
        "(7, 1, 2, 1, 800, 1400), (7, 1, 3, 2, 1600, 2000)",
    }));
    const int saturday = 20260103, sunday = 20260104;
    const int sundayHijri = SwapIntDateCalendar(sunday);
    ASSERT_GT(sundayHijri, 14000000);
    struct Case
    {
        int date, adjust, time, type, clinic;
    };
    // Type 0 is on duty, 1 is a working day at another hour, and 2 is a day without duty; the
    // clinic is 0 unless on duty. The start time itself counts, as 800 shows. An adjust of 1 makes
    // Sunday the 4th count as Saturday the 3rd, for the Gregorian and the Hijri form alike. A zero
    // date has no duty.
    const Case cases[] = {
        {saturday, 0, 1300, 0, 2},    {saturday, 0, 800, 0, 2},     {saturday, 0, 1500, 1, 0},
        {saturday, 0, 1700, 0, 3},    {sunday, 0, 1300, 2, 0},      {sunday, 1, 1300, 0, 2},
        {sundayHijri, 1, 1300, 0, 2}, {sundayHijri, 0, 1300, 2, 0}, {0, 0, 1300, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " adjust " << c.adjust << " at " << c.time);
        EXPECT_EQ(GetDutyType(7, c.date, c.adjust, c.time), c.type);
        EXPECT_EQ(GetDutyClinic(7, c.date, c.adjust, c.time), c.clinic);
    }
    QString name;
    GetDutyClinicName(7, saturday, 0, name, 1, 1000);
    EXPECT_EQ(name, QStringLiteral("Gynacology & obestetric"));
    GetDutyClinicName(7, saturday, 0, name, 0, 1800);
    EXPECT_EQ(name, QStringLiteral("عيادة الأطفال"));
    // 1500 falls between the shifts. The variable still holds the name from the call before, so
    // this also checks that it is emptied.
    GetDutyClinicName(7, saturday, 0, name, 1, 1500);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ServicesOnServer, PastReservationsStillReservedBecomeMissed)
{
    // The dates follow the clock because the expiry takes no date; fixed ones would stop meaning
    // today and yesterday.
    const int today = Vel::QDateToIntDate(QDate::currentDate());
    const int yesterday = Vel::QDateToIntDate(QDate::currentDate().addDays(-1));
    const QString rows =
        QStringLiteral(
            "Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) Values "
            "(1, 1, %1, 900, 0, 1), (1, 1, %1, 930, 1001, 1), (1, 1, 20200101, 900, 1002, 1), "
            "(1, 1, %1, 1000, 1003, 2), (1, 1, %2, 900, 1001, 1)")
            .arg(yesterday)
            .arg(today);
    ASSERT_NO_FATAL_FAILURE(store({rows}));
    SetupData.UseHijri = false;
    ExpireReservations();
    const auto statusCount = [](int status) {
        return RemoteDCount(QStringLiteral("Reservations"), QStringLiteral("Status_id=%1").arg(status));
    };
    EXPECT_EQ(statusCount(3), 3) << "every past reservation still reserved, also one without a patient";
    EXPECT_EQ(statusCount(2), 1);
    // Today's reservation stays reserved even when its time, 900, has already passed: the day
    // decides, not the hour.
    EXPECT_EQ(RemoteDCount(QStringLiteral("Reservations"), QStringLiteral("Status_id=1 And Trans_date=%1").arg(today)),
              1);
}

TEST_F(ServicesOnServer, OneWaitingListEntryPerPatientADay)
{
    CurrentUser.User_id = 2;
    const int today = Vel::QDateToIntDate(QDate::currentDate());
    const int yesterday = Vel::QDateToIntDate(QDate::currentDate().addDays(-1));
    // An entry of the day before, for the patient of the second call. It makes 501 the next id,
    // shows that the counter starts at 1 again instead of going on from 9, and shows that an old
    // entry does not stand in for today's.
    ASSERT_TRUE(RemoteExec(QStringLiteral("Insert Into Wait_List (WaitingId, Cust_id, Counter, InsertDate, State) "
                                          "Values (500, 1002, 9, %1, 2)")
                               .arg(yesterday)));

    const Currency first =
        AddToWaitingList(0, 77, 1, QStringLiteral("O'Brien's \"note\" 50%"), true, false, true, Currency(1001), 2, 7);
    EXPECT_EQ(first, Currency(501));
    const Currency second = AddToWaitingList(4, 0, 2, QString(), false, true, false, Currency(1002), 3, 0);
    EXPECT_EQ(second, Currency(502));
    const QString one = QStringLiteral("WaitingId=501");
    EXPECT_EQ(lookup("Wait_List", "Counter", one), QStringLiteral("1")) << "the first entry of the day";
    EXPECT_EQ(lookup("Wait_List", "Counter", QStringLiteral("WaitingId=502")), QStringLiteral("2"));
    // Quotes of both kinds and the percent sign must be stored exactly as typed.
    EXPECT_EQ(lookup("Wait_List", "MoreData", one), QStringLiteral("O'Brien's \"note\" 50%"));
    EXPECT_EQ(lookup("Wait_List", "InsertDate", one).toInt(), today);
    EXPECT_EQ(lookup("Wait_List", "Doctor_id", one), QStringLiteral("7"));
    EXPECT_EQ(lookup("Wait_List", "Clinic_id", one), QStringLiteral("2"));
    EXPECT_EQ(lookup("Wait_List", "Bill_id", one), QStringLiteral("77"));
    EXPECT_EQ(RemoteDCount(QStringLiteral("Wait_List"), one + QStringLiteral(" And IsDoc=1 And IsRad=1 And IsLab=0")),
              1);
    EXPECT_EQ(lookup("Wait_List", "ManId", one), QStringLiteral("2"));

    CurrentUser.User_id = 9;
    // The patient already has an entry today, so its id is returned and no row is added. The state
    // becomes 2 and ManId the user now logged in, as checked next.
    EXPECT_EQ(AddToWaitingList(2, 0, 1, QString(), true, false, false, Currency(1001), 2, 7), first);
    EXPECT_EQ(RemoteDCount(QStringLiteral("Wait_List"), QStringLiteral("Cust_id=1001")), 1);
    EXPECT_EQ(lookup("Wait_List", "State", one), QStringLiteral("2"));
    EXPECT_EQ(lookup("Wait_List", "ManId", one), QStringLiteral("9"));

    EXPECT_TRUE(SetWaitingState(Currency(502), 8, 4));
    EXPECT_EQ(lookup("Wait_List", "State", QStringLiteral("WaitingId=502")), QStringLiteral("8"));
    EXPECT_EQ(messages.count(), 0);

    // With the Hijri calendar in use the entry still carries the Gregorian
    // day, so the patient keeps his one entry of the day.
    const TAppSetupDataRec saved = SetupData;
    SetupData.UseHijri = true;
    SetupData.iHijriAdjust = 1;
    const Currency hijri = AddToWaitingList(7, 0, 1, QString(), true, false, false, Currency(1001), 2, 7);
    SetupData = saved;
    EXPECT_EQ(hijri, first) << "the same day's entry";
    EXPECT_EQ(lookup("Wait_List", "InsertDate", one).toInt(), today);
    EXPECT_EQ(lookup("Wait_List", "State", one), QStringLiteral("7"));
    EXPECT_EQ(RemoteDCount(QStringLiteral("Wait_List"), QStringLiteral("Cust_id=1001")), 1);
    // The current user is global, so it is cleared for the tests that follow.
    CurrentUser = TzSecUserInfo();
}

TEST_F(ServicesOnServer, ListFillsShowCodesAndNamesWithNothingSelected)
{
    const QString sql =
        QStringLiteral("Select Item_id, Name_a, Name_e From LClinic Where Item_id <= 2 Order By Item_id");
    TqalLookupCombo combo;
    FillComboFromProvider(combo, sql, QStringLiteral("Item_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("1: Internal medicine"));
    EXPECT_EQ(combo.Values(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // A fill selects nothing, so a form cannot save the first item by accident; the choice is made
    // afterwards by code, as the next line does.
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setData(QStringLiteral("2"));
    EXPECT_EQ(combo.Data(), QStringLiteral("2"));

    TveldbFixedDropList list;
    // The first flag puts an empty item with value 0 before the rows. Positions therefore shift by
    // one, and clinic 1 is found at index 1.
    FillDropListFromProviderEx(list, sql, QStringLiteral("Item_id"), true, false, QStringLiteral("Name_e"),
                               QStringLiteral("Name_a"));
    EXPECT_EQ(list.Values(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(list.Items_e().value(1), QStringLiteral("Internal medicine"));
    EXPECT_EQ(list.Items_a().value(2), QStringLiteral("عيادة النساء والولاده"));
    EXPECT_EQ(list.currentIndex(), -1);

    FillDropListFromProviderEx(list, QStringLiteral("Select Item_id, Name_a, Name_e From LClinic Where Item_id < 0"),
                               QStringLiteral("Item_id"), true, true, QStringLiteral("Name_e"),
                               QStringLiteral("Name_a"));
    EXPECT_EQ(list.Values(), QStringList{QStringLiteral("0")}) << "an empty result leaves the empty item";
    // The plain variant adds no empty item, so an empty result leaves the list with none at all.
    // It is not an error and shows no message.
    FillDropListFromProvider(list, QStringLiteral("Select Item_id, Name_a, Name_e From LClinic Where Item_id < 0"),
                             QStringLiteral("Item_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(messages.count(), 0);

    // The combo still holds two clinics here. A failing query must clear them as well as show its
    // message, or old choices would pass for the new list.
    FillComboFromProvider(combo, QStringLiteral("Select Item_id From NoSuchTable"), QStringLiteral("Item_id"),
                          QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    EXPECT_EQ(combo.count(), 0);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: ")));
}

// Two ways accept the current row and two abandon the picker; each has a mouse and a keyboard
// form.
enum class Leave { OkClick, EnterKey, CancelClick, EscKey };

// Answers the open claim-kind picker: moves to the row, then leaves it.
void answerPicker(int row, Leave leave, bool *seen, int *rows)
{
    // The picker blocks its caller in a modal loop, so the answer has to be queued beforehand and
    // run from inside that loop. The lambda copies the pointers, so the variables behind them must
    // still exist when it fires.
    QTimer::singleShot(20, [=] {
        auto *dialog = dynamic_cast<TSelectClaimType *>(QApplication::activeModalWidget());
        if (!dialog) {
            // The dialog may not be the active window yet after 20 ms, so the same answer is
            // queued again until it is.
            answerPicker(row, leave, seen, rows);
            return;
        }
        *seen = true;
        *rows = dialog->db.RecordCount();
        // Rows count from 1. The move comes first because leaving the dialog reads the current
        // row.
        dialog->db.SetRecNo(row);
        switch (leave) {
        case Leave::OkClick:
            dialog->btnOk->click();
            break;
        case Leave::CancelClick:
            dialog->btnCancel->click();
            break;
        case Leave::EnterKey:
            QTest::keyClick(dialog->G, Qt::Key_Return);
            // The key goes to the grid, which has to pass Return and Escape on as accept and
            // cancel instead of keeping them for itself.
            break;
        case Leave::EscKey:
            QTest::keyClick(dialog->G, Qt::Key_Escape);
            break;
        }
    });
}

TEST_F(ServicesOnServer, ClaimKindPickerSeedsTheKindsAndAnswersTheChoice)
{
    // The table starts empty, so whatever the picker offers below it has stored itself.
    ASSERT_EQ(RemoteDCount(QStringLiteral("TCliamType"), QString()), 0);
    struct Case
    {
        int row;
        Leave leave;
        int answer;
    };
    // The answer is the kind's id, not its position: row 1 is kind 0 and row 2 is kind 2. Since 0
    // is a real kind, leaving without a choice needs -1, and a caller must not test the answer for
    // zero.
    const Case cases[] = {
        {2, Leave::OkClick, 2}, {1, Leave::EnterKey, 0}, {2, Leave::CancelClick, -1}, {2, Leave::EscKey, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.leave));
        bool seen = false;
        int rows = 0;
        // Queued before the picker opens, because the next call does not return until the dialog
        // has closed.
        answerPicker(c.row, c.leave, &seen, &rows);
        EXPECT_EQ(SelectClaimType(), c.answer);
        EXPECT_TRUE(seen);
        EXPECT_EQ(rows, 2) << "the kinds stored on the first opening are offered at once";
    }
    EXPECT_EQ(lookup("TCliamType", "Name_e", QStringLiteral("Item_id=2")), QStringLiteral("Waseel"));
    // Four openings still leave two rows, so the kinds are stored once and not added again each
    // time.
    EXPECT_EQ(RemoteDCount(QStringLiteral("TCliamType"), QString()), 2);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(ServicesOnServer, ClaimKindPickerOnAnEmptyListAnswersThePaperKind)
{
    // The kinds cannot be stored: the picker opens on an empty list.
    ASSERT_NO_FATAL_FAILURE(store(
        {"Drop Table TCliamType", "Create View TCliamType As Select Item_id, Name_e From FileTypes Where 1 = 0"}));
    TSelectClaimType dialog;
    ASSERT_TRUE(dialog.LoadKinds());
    // With no row to read the answer is 0, the same as the first row of the filled list, and not
    // the -1 of a cancelled picker.
    EXPECT_EQ(dialog.SelectedKind(), 0);
}

} // namespace
