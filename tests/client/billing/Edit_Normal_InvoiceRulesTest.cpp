// The cash invoice editor's decisions without a window or a server: a
// picked service's price, discount and VAT, the grid's editable columns, the
// line and header checks, the buttons and payment boxes a state allows, the
// invoice number and follow-up date, and the requests each save sends.
#include "client/billing/Edit_Normal_InvoiceRules.h"

#include "common/ClientDates.h"
#include "toolkit/core/VelDates.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using finance::MoneyRefusal;

// The text must be one that parse accepts: the result is dereferenced without a test, so an
// unreadable literal fails here and not in an expectation.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Each service taxed by its own percentage.
NormalInvoiceSettings settings(billing::VatBase base = billing::VatBase::BeforeDeduction, int rounding = 3)
{
    // Rounding 3 is the mode that takes a price up to the next whole unit, as 99.25 to 100 and
    // 33.3 to 34 below. Prices that are whole already pass through it unchanged, so most cases
    // need not think of it.
    NormalInvoiceSettings s;
    s.pricing.tax.UseTax = true;
    s.pricing.tax.Each_Service_has_its_own_ratio = true;
    s.pricing.roundingNormal = rounding;
    s.pricing.vatBase = base;
    return s;
}

// A service of the group at the list price with its VAT percentage, and the
// class's discount of it.
ProcInfoRec terms(const char *cost, const char *classPercent, const char *vat, int group = 2)
{
    // Cost and VAT go in twice, at the top and inside Service, and must agree. The class discount
    // is a percentage here, while patDisc on a line is an amount: "10" with a cost of 100 becomes
    // 10.00 for one unit and 30.00 for three.
    ProcInfoRec t;
    t.Proc_id = 1;
    t.Cost = money(cost);
    t.Pat_disc = money(classPercent);
    t.VAT = money(vat);
    t.Service = {group, money(cost), Currency(), money(vat), Currency()};
    return t;
}

NormalInvoiceLine storedLine(int rowId, int procId, int qty, const char *price, const char *disc, const char *vatB)
{
    NormalInvoiceLine l;
    l.rowId = rowId;
    l.procId = procId;
    l.groupId = 2;
    l.qty = qty;
    l.unitPrice = money(price);
    l.patDisc = money(disc);
    l.vatRatio = Currency(15);
    l.vatB = money(vatB);
    l.procType = 1;
    return l;
}

// Runs WithService over the VAT bases and then over the two special cases, a line that was saved
// before and a line whose service is taken away.
TEST(NormalInvoiceRules, APickedServiceTakesItsPriceClassDiscountKindAndVat)
{
    struct Case
    {
        const char *name;
        billing::VatBase base;
        bool hasClass;
        int group;
        const char *cost, *classPercent, *vat;
        const char *price, *discount, *vatB;
        int procType;
    };
    // With 100 at a class discount of 10% and VAT of 15%, the VAT before deduction is 15% of 100,
    // so 15, and after deduction 15% of 90, so 13.5. Group 1 gives type 2 and a group 2 service
    // type 1. Under Kept nothing is computed: a new line's VAT stays 0 although the service has
    // 15%.
    const Case cases[] = {
        {"class 10% before deduction", billing::VatBase::BeforeDeduction, true, 2, "100", "10", "15", "100", "10", "15",
         1},
        {"class 10% after deduction", billing::VatBase::AfterDeduction, true, 2, "100", "10", "15", "100", "10", "13.5",
         1},
        {"no class", billing::VatBase::BeforeDeduction, false, 2, "35", "0", "15", "35", "0", "5.25", 1},
        {"consultation", billing::VatBase::BeforeDeduction, false, 1, "50", "0", "0", "50", "0", "0", 2},
        {"price rounded up by mode 3", billing::VatBase::BeforeDeduction, false, 2, "99.25", "0", "0", "100", "0", "0",
         1},
        {"no tax base keeps the VAT", billing::VatBase::Kept, false, 2, "80", "0", "15", "80", "0", "0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNormalInvoiceState s(settings(c.base), NormalInvoiceRights());
        s.patientHasClass = c.hasClass;
        NormalInvoiceLine l = TNormalInvoiceState::NewLine(930);
        l.qty = 4; // a service put in starts again at one unit
        // A leftover discount, so that the cases without a class prove it is replaced by 0 and not
        // carried over to the new service.
        l.patDisc = Currency(3);
        l = s.WithService(l, 7, c.group, terms(c.cost, c.classPercent, c.vat, c.group));
        EXPECT_EQ(l.procId, 7);
        EXPECT_EQ(l.qty, 1);
        EXPECT_EQ(l.unitPrice, money(c.price));
        EXPECT_EQ(l.patDisc, money(c.discount));
        EXPECT_EQ(l.vatB, money(c.vatB));
        EXPECT_EQ(l.procType, c.procType);
        // The time comes from NewLine and must survive the change of service.
        EXPECT_EQ(l.procTime, 930);
    }

    // With no tax base a saved line given another service keeps its stored
    // VAT, as the server keeps it; a new line has none.
    TNormalInvoiceState kept(settings(billing::VatBase::Kept), NormalInvoiceRights());
    kept.lines.push_back(storedLine(1, 7, 1, "100", "0", "7.5"));
    // 15% of 80 would be 12; the 7.5 shows that nothing was worked out again.
    EXPECT_EQ(kept.WithService(kept.lines[0], 8, 2, terms("80", "0", "15")).vatB, money("7.5"));
    EXPECT_EQ(kept.WithService(NormalInvoiceLine(), 8, 2, terms("80", "0", "15")).vatB, Currency());

    // No service clears the line.
    TNormalInvoiceState s(settings(), NormalInvoiceRights());
    NormalInvoiceLine l = s.WithService(NormalInvoiceLine(), 7, 2, terms("100", "10", "15"));
    l.qty = 3;
    // Service 0 comes with empty terms, so every amount must be reset by the method itself. Type
    // -1 marks a line without a service, apart from 1 and 2 of the real ones.
    l = s.WithService(l, 0, 0, ProcInfoRec());
    EXPECT_EQ(l.procId, 0);
    EXPECT_EQ(l.procType, -1);
    EXPECT_EQ(l.qty, 1);
    EXPECT_EQ(l.unitPrice, Currency());
    EXPECT_EQ(l.patDisc, Currency());
    EXPECT_EQ(l.vatB, Currency());
}

// Priced is the step to run after a quantity or discount has changed: it works the amounts out
// again from the line and the service's terms, and returns a new line without touching the
// service.
TEST(NormalInvoiceRules, TheClassDiscountFollowsTheQuantityAndAfterDeductionTheDiscountMovesTheVat)
{
    TNormalInvoiceState s(settings(billing::VatBase::AfterDeduction), NormalInvoiceRights());
    s.patientHasClass = true;
    const ProcInfoRec a = terms("100", "10", "15");
    NormalInvoiceLine l = s.WithService(NormalInvoiceLine(), 7, 2, a);
    l.qty = 3;
    // The gross is 3 x 100 = 300 and the class takes 10%, so 30. VAT is 15% of 270 = 40.50, kept
    // as 13.5 a unit. The net is then 300 - 30 + 40.50 = 310.50.
    l = s.Priced(l, a);
    EXPECT_EQ(l.patDisc, Currency(30));
    EXPECT_EQ(l.vatB, money("13.5")) << "3 x 100 less 30 at 15%: 40.50 for the line";
    EXPECT_EQ(TNormalInvoiceState::LineVatTotal(l), money("40.5"));
    EXPECT_EQ(TNormalInvoiceState::Net(l), money("310.5"));
    EXPECT_EQ(TNormalInvoiceState::DiscountPercent(l), 10);

    // Without a class the quantity leaves a typed discount alone; a typed discount moves the VAT.
    s.patientHasClass = false;
    l.patDisc = Currency(60);
    // 15% of 300 - 60 is 36 for the line, so 12 a unit. With the discount back at 0 it is 45, so
    // 15 a unit.
    l = s.Priced(l, a);
    EXPECT_EQ(l.patDisc, Currency(60));
    EXPECT_EQ(l.vatB, Currency(12));
    l.patDisc = Currency();
    EXPECT_EQ(s.Priced(l, a).vatB, Currency(15));

    // Before deduction the discount leaves the VAT as it is.
    TNormalInvoiceState before(settings(billing::VatBase::BeforeDeduction), NormalInvoiceRights());
    // The same 60 that brought the VAT down to 12 above must have no effect here: 15% of the price
    // of 100 stays 15.
    l.patDisc = Currency(60);
    EXPECT_EQ(before.Priced(l, a).vatB, Currency(15));
}

// Two prompts with nearly the same name differ in rounding: WithDiscountPercentage gives a whole
// amount and may give no line at all, WithDiscountPercent gives the exact amount.
TEST(NormalInvoiceRules, DiscountPrompts)
{
    TNormalInvoiceState s(settings(billing::VatBase::BeforeDeduction), NormalInvoiceRights());
    const ProcInfoRec t = terms("33.3", "0", "15");
    NormalInvoiceLine l = s.WithService(NormalInvoiceLine(), 7, 2, t);
    EXPECT_EQ(l.unitPrice, Currency(34)) << "mode 3 rounds the price up";
    // The percentages are taken of 3 x 34 = 102, the rounded price, and not of 3 x 33.3 = 99.90.
    l.qty = 3;
    // "Discount percentage": a whole amount of the whole line.
    const std::optional<NormalInvoiceLine> byPercentage = s.WithDiscountPercentage(l, 15, t);
    ASSERT_TRUE(byPercentage);
    EXPECT_EQ(byPercentage->patDisc, Currency(15)) << "15% of 102 is 15.30, a whole 15";
    // "Discount %": exact.
    EXPECT_EQ(s.WithDiscountPercent(l, 15, t).patDisc, money("15.3"));
    // A line without price has no cost to take a percentage of.
    l.unitPrice = Currency();
    EXPECT_FALSE(s.WithDiscountPercentage(l, 15, t));
}

// A column is editable only when the invoice, the rights and the line all allow it. Each case
// changes one of these from the plain first case, so a failure points at one rule.
TEST(NormalInvoiceRules, EditableColumnsByPatientServiceAndRights)
{
    NormalInvoiceLine service = storedLine(1, 7, 1, "100", "0", "15");
    NormalInvoiceLine consultation = service;
    // Only the group makes this a consultation for the column rule; the type is left at that of an
    // ordinary service.
    consultation.groupId = 1;
    NormalInvoiceLine empty;

    struct Case
    {
        const char *name;
        bool hasClass, forceQty, voided, openedSaved, add, edit;
        // Points at the three lines above, which must therefore be declared before the table and
        // outlive it.
        const NormalInvoiceLine *line;
        bool procId, price, qty, discount;
    };
    // Which right counts depends on how the invoice was opened: a saved one needs Edit, even with
    // Add granted, and one being made needs Add, even with Edit granted. A voided invoice is
    // closed whatever the rights. Without a service only the service number can be typed, since
    // there is nothing yet to price.
    const Case cases[] = {
        {"no class", false, false, false, false, true, true, &service, true, true, true, true},
        {"class: the discount is the class's", true, false, false, false, true, true, &service, true, true, true,
         false},
        {"consultation: one unit", false, false, false, false, true, true, &consultation, true, true, false, true},
        {"consultation with the setting", false, true, false, false, true, true, &consultation, true, true, true, true},
        {"no service yet", false, false, false, false, true, true, &empty, true, false, false, false},
        {"voided invoice", false, false, true, true, true, true, &service, false, false, false, false},
        {"saved invoice without Edit", false, false, false, true, true, false, &service, false, false, false, false},
        {"without Add", false, false, false, false, false, true, &service, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NormalInvoiceSettings set = settings();
        // Lifts the limit of one unit on a consultation; the price and discount columns are the
        // same with and without it.
        set.pricing.typedOnConsultations = c.forceQty;
        NormalInvoiceRights rights;
        rights.add = c.add;
        rights.edit = c.edit;
        TNormalInvoiceState s(set, rights);
        s.patientHasClass = c.hasClass;
        s.header.deleted = c.voided;
        s.openedSaved = c.openedSaved;
        EXPECT_EQ(s.ColumnEditable(ColProcId, *c.line), c.procId);
        EXPECT_EQ(s.ColumnEditable(ColPrice, *c.line), c.price);
        EXPECT_EQ(s.ColumnEditable(ColQty, *c.line), c.qty);
        EXPECT_EQ(s.ColumnEditable(ColDiscount, *c.line), c.discount);
        // These are worked out or filled in, so no right or setting in the table opens them.
        for (int column : {ColProcName, ColGross, ColDiscountPercent, ColVat, ColNet, ColTech})
            EXPECT_FALSE(s.ColumnEditable(column, *c.line)) << column;
    }
    // Goes over the columns by number, so a column added or moved in the grid changes what is
    // expected here.
    for (int column = 0; column < NormalInvoiceColumnCount; ++column)
        EXPECT_EQ(TNormalInvoiceState::SpaceOpens(column), QList<int>({0, 1, 5, 6, 9}).contains(column)) << column;
    EXPECT_TRUE(TNormalInvoiceState::KeyAccepted(ColProcId, u'7'));
    // Character 8 is Backspace. It has to pass the filter, or a typed service number could not be
    // corrected in the cell.
    EXPECT_TRUE(TNormalInvoiceState::KeyAccepted(ColProcId, QChar(8)));
    EXPECT_FALSE(TNormalInvoiceState::KeyAccepted(ColProcId, u'-'));
    EXPECT_FALSE(TNormalInvoiceState::KeyAccepted(ColProcId, u'a'));
    EXPECT_TRUE(TNormalInvoiceState::KeyAccepted(ColPrice, u'.'));
}

// Covers the two gates of a line: CheckLine judges and corrects its values, while MayChangeLine
// and MayDeleteLine judge whether the user may touch it at all.
TEST(NormalInvoiceRules, LineChecksAndRefusals)
{
    struct Case
    {
        const char *name;
        int procId, qty;
        const char *discount;
        MoneyRefusal refusal;
        // The quantity limit has no MoneyRefusal; it is reported through this number while the
        // refusal stays None. A caller that looks at the refusal alone would miss it.
        int message;
        int savedQty;
        // Null where the line is not to be saved; the quantity and discount are then not compared.
        const char *savedDiscount;
    };
    // The gross of two units is 200, so a discount of 200 is the last one allowed and 200.01 the
    // first refused. Quantity 0 and a negative discount are put right without a refusal, while a
    // missing service is refused.
    const Case cases[] = {
        {"quantity 0 saved as 1", 7, 0, "0", MoneyRefusal::None, 0, 1, "0"},
        {"negative discount saved as 0", 7, 2, "-5", MoneyRefusal::None, 0, 2, "0"},
        {"discount equal to the gross", 7, 2, "200", MoneyRefusal::None, 0, 2, "200"},
        {"discount above the gross", 7, 2, "200.01", MoneyRefusal::InvalidDiscount, 0, 0, nullptr},
        {"no service", 0, 1, "0", MoneyRefusal::InvalidProcId, 0, 0, nullptr},
        {"255 units", 7, 255, "0", MoneyRefusal::None, 0, 255, "0"},
        {"256 units", 7, 256, "0", MoneyRefusal::None, MsgQtyTooHigh, 0, nullptr},
    };
    TNormalInvoiceState s(settings(), NormalInvoiceRights());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NormalInvoiceLine l = storedLine(0, c.procId, c.qty, "100", c.discount, "15");
        // CheckLine takes the line by reference and writes its corrections into it, so the line to
        // save is the one that comes out of the check.
        const NormalInvoiceCheck check = s.CheckLine(l);
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.message, c.message);
        if (c.savedDiscount) {
            EXPECT_TRUE(check.ok());
            EXPECT_EQ(l.qty, c.savedQty);
            EXPECT_EQ(l.patDisc, money(c.savedDiscount));
        }
    }
    // The second argument chooses Arabic. The message number is used when the refusal is None.
    EXPECT_EQ(NormalInvoiceCheckText({MoneyRefusal::None, MsgQtyTooHigh}, false),
              QStringLiteral("The quantity of a line is at most 255."));
    EXPECT_EQ(NormalInvoiceCheckText({MoneyRefusal::InvalidDiscount}, false),
              QStringLiteral("Invalid discount value."));
    EXPECT_EQ(NormalInvoiceCheckText({MoneyRefusal::InvalidDiscount}, true), QStringLiteral("قيمة الخصم غير صحيحة."));

    // Adding, changing and deleting lines.
    struct Rights
    {
        const char *name;
        bool add, del, voided;
        int lines;
        MoneyRefusal insert, update, remove;
        bool silent;
    };
    // Changing a line of an invoice not opened as saved asks for Add, like inserting one, so "no
    // Add" refuses both. A full invoice of 255 lines refuses only the insert. A voided invoice
    // gives no refusal for a change but sets silent, so a caller must look at both; deleting there
    // is refused openly.
    const Rights rights[] = {
        {"all rights", true, true, false, 2, MoneyRefusal::None, MoneyRefusal::None, MoneyRefusal::None, false},
        {"no Add", false, true, false, 2, MoneyRefusal::NoPermission, MoneyRefusal::NoPermission, MoneyRefusal::None,
         false},
        {"no Delete", true, false, false, 2, MoneyRefusal::None, MoneyRefusal::None, MoneyRefusal::NoPermission, false},
        {"a full invoice takes no 256th line", true, true, false, 255, MoneyRefusal::TooManyLines, MoneyRefusal::None,
         MoneyRefusal::None, false},
        {"voided", true, true, true, 2, MoneyRefusal::None, MoneyRefusal::None, MoneyRefusal::RecordDeleted, true},
    };
    for (const Rights &r : rights) {
        SCOPED_TRACE(r.name);
        NormalInvoiceRights granted;
        granted.add = r.add;
        granted.del = r.del;
        TNormalInvoiceState st(settings(), granted);
        st.header.deleted = r.voided;
        for (int i = 0; i < r.lines; ++i)
            st.lines.push_back(storedLine(i + 1, 7, 1, "10", "0", "0"));
        // Deleting and changing act on the current line, so one has to be chosen.
        st.currentLine = 0;
        EXPECT_EQ(st.MayChangeLine(true).refusal, r.insert);
        EXPECT_EQ(st.MayChangeLine(false).refusal, r.update);
        EXPECT_EQ(st.MayChangeLine(true).silent, r.silent) << "a voided invoice takes no line, without a word";
        EXPECT_EQ(st.MayDeleteLine().refusal, r.remove);
    }
}

// Builds one stored invoice in edit and varies its header. CheckHeader decides whether it may be
// saved and FirstPayment what payment the save would send.
TEST(NormalInvoiceRules, HeaderChecksAndTheFirstPayment)
{
    TNormalInvoiceState s(settings(), NormalInvoiceRights());
    s.headerStored = true;
    s.storedHeader.billId = 5;
    s.storedHeader.totalCost = Currency(156);
    s.storedHeader.patDisc = Currency(10);
    s.header = s.storedHeader;
    s.header.doctorId = 4;
    s.header.clinicId = 3;
    s.headerState = EditState::Edit;
    // 156 less the stored discount of 10; with no payment yet, all of it is due.
    EXPECT_EQ(s.NetCost(), Currency(146));
    EXPECT_EQ(s.Due(), Currency(146));

    struct Case
    {
        const char *name;
        int doctor, clinic;
        const char *amount;
        int receipt;
        MoneyRefusal refusal;
        const char *payment;
    };
    // The limit is the net of 146, not the total of 156. FirstPayment does not apply that limit:
    // it still gives 147 for the refused amount, so CheckHeader has to come first. With a receipt
    // already there the amount is neither checked as a new payment nor sent.
    const Case cases[] = {
        {"the whole net", 4, 3, "146", 0, MoneyRefusal::None, "146"},
        {"a part", 4, 3, "100", 0, MoneyRefusal::None, "100"},
        {"above the net", 4, 3, "147", 0, MoneyRefusal::AmountTooHigh, "147"},
        {"none", 4, 3, "0", 0, MoneyRefusal::None, "0"},
        {"a receipt already", 4, 3, "146", 12, MoneyRefusal::None, "0"},
        {"no doctor", 0, 3, "0", 0, MoneyRefusal::InvalidDoctorId, "0"},
        {"no clinic", 4, 0, "0", 0, MoneyRefusal::InvalidClinicId, "0"},
        {"negative", 4, 3, "-1", 0, MoneyRefusal::IncorrectAmount, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.header.doctorId = c.doctor;
        s.header.clinicId = c.clinic;
        s.header.amount = money(c.amount);
        // The receipt is read from the stored header, not from the one being edited.
        s.storedHeader.receiptId = c.receipt;
        EXPECT_EQ(s.CheckHeader().refusal, c.refusal);
        EXPECT_EQ(s.FirstPayment(), money(c.payment));
    }
    // A payment only while the header is edited.
    s.header.doctorId = 4;
    s.header.clinicId = 3;
    s.storedHeader.receiptId = 0;
    s.header.amount = Currency(146);
    // The amount of 146 is still in the header; the state alone stops it from being sent.
    s.headerState = EditState::Browse;
    EXPECT_EQ(s.FirstPayment(), Currency());

    // A typed header discount: within the total.
    s.headerState = EditState::Edit;
    // Cleared so that the discount is what the check has to judge.
    s.header.amount = Currency();
    s.discountTyped = true;
    // One above the total of 156. Below, 15.6 of 156 is 10%, and 25% of 156 is 39.
    s.header.patDisc = Currency(157);
    EXPECT_EQ(s.CheckHeader().refusal, MoneyRefusal::InvalidDiscount);
    s.header.patDisc = money("15.6");
    EXPECT_TRUE(s.CheckHeader().ok());
    EXPECT_EQ(s.PercentOfDiscount(), Currency(10));
    EXPECT_EQ(s.DiscountOfPercent(Currency(25)), Currency(39));
}

// Two tables: the first for the buttons, by edit state and by the screens that are registered, the
// second for the boxes, by what the invoice already carries.
TEST(NormalInvoiceRules, ButtonsAndPaymentBoxesByState)
{
    // The names Buttons looks for. An empty set stands for a program in which none of these
    // screens is registered.
    const QSet<QString> all{"ShowVoucherCollect", "ShowVoucherOutlay", "PrintRep418b", "PrintRep503Normal",
                            "PrintRep503Voucher"};
    struct Case
    {
        const char *name;
        bool stored;
        EditState header, line;
        int lines;
        bool registered;
        bool save, collect, visitCard, collectAll, print, deleteLine;
    };
    // A pending header or line turns Save on. A pending header shuts collecting and the visit
    // card, but a pending line does not; it only shuts deleting. Printing is open even for a new
    // invoice. Without the registered screens only collectAll and deleting remain, so those two do
    // not depend on them.
    const Case cases[] = {
        {"a new invoice", false, EditState::Insert, EditState::Browse, 0, true, true, false, false, false, true, false},
        {"a saved one browsed", true, EditState::Browse, EditState::Browse, 2, true, false, true, true, true, true,
         true},
        {"a line edited", true, EditState::Browse, EditState::Edit, 2, true, true, true, true, true, true, false},
        {"the header edited", true, EditState::Edit, EditState::Browse, 2, true, true, false, false, false, true, true},
        {"other screens missing", true, EditState::Browse, EditState::Browse, 2, false, false, false, false, true,
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNormalInvoiceState s(settings(), NormalInvoiceRights());
        s.headerStored = c.stored;
        s.headerState = c.header;
        s.lineState = c.line;
        for (int i = 0; i < c.lines; ++i)
            s.lines.push_back(storedLine(i + 1, 7, 1, "10", "0", "0"));
        const NormalInvoiceButtons b = s.Buttons(c.registered ? all : QSet<QString>());
        EXPECT_EQ(b.save, c.save);
        // Cancel goes with Save, and outlay with collect below, so the table has one column for
        // each pair.
        EXPECT_EQ(b.cancel, c.save);
        EXPECT_EQ(b.collect, c.collect);
        EXPECT_EQ(b.outlay, c.collect);
        EXPECT_EQ(b.visitCard, c.visitCard);
        EXPECT_EQ(b.collectAll, c.collectAll);
        EXPECT_EQ(b.print, c.print);
        EXPECT_EQ(b.deleteLine, c.deleteLine);
    }

    struct Pay
    {
        const char *name;
        bool voided, stored;
        int vouchers;
        const char *lineDiscount;
        bool typing, amount, number, discount, panels;
    };
    // A discount on a line closes the header's discount box, and the number box is closed in that
    // case by the typing setting. One voucher closes all three boxes but leaves the panels on;
    // voiding turns the panels off too.
    const Pay pays[] = {
        {"new", false, false, 0, "0", true, true, true, true, true},
        {"saved without vouchers", false, true, 0, "0", true, true, true, true, true},
        {"a line carries a discount", false, true, 0, "5", false, true, false, false, true},
        {"with a voucher", false, true, 1, "0", true, false, false, false, true},
        {"voided", true, true, 1, "0", true, false, false, false, false},
    };
    for (const Pay &p : pays) {
        SCOPED_TRACE(p.name);
        NormalInvoiceSettings set = settings();
        set.numberTyping = p.typing;
        TNormalInvoiceState s(set, NormalInvoiceRights());
        s.header.deleted = p.voided;
        s.headerStored = p.stored;
        s.voucherCount = p.vouchers;
        s.lines.push_back(storedLine(1, 7, 1, "10", p.lineDiscount, "0"));
        const NormalInvoicePayment pay = s.Payment();
        EXPECT_EQ(pay.amount, p.amount);
        EXPECT_EQ(pay.number, p.number);
        EXPECT_EQ(pay.headerDiscount, p.discount);
        EXPECT_EQ(pay.headerPanel, p.panels);
        EXPECT_EQ(pay.footerPanel, p.panels);
    }
}

TEST(NormalInvoiceRules, TheInvoiceNumberIsAWholeNumber)
{
    // Spaces around the number are dropped, but a sign, a point or an exponent makes it no number,
    // even in "12." where nothing follows. 9999999999 is all digits but does not fit in an int, so
    // it is refused and not cut short.
    const struct
    {
        const char *text;
        int number;
    } cases[] = {{"12", 12}, {" 7 ", 7}, {"12.5", 0}, {"12.", 0}, {"", 0},          {"0", 0},
                 {"-3", 0},  {"+3", 0},  {"1e3", 0},  {"abc", 0}, {"9999999999", 0}};
    // value_or(0) makes "no number" and 0 look alike, so the test does not tell which of the two
    // "0" gives.
    for (const auto &c : cases)
        EXPECT_EQ(ParseInvoiceNumber(QString::fromLatin1(c.text)).value_or(0), c.number) << c.text;
}

TEST(NormalInvoiceRules, TheFollowupDateCountsDaysInTheInvoicesCalendar)
{
    // 2024 has a 29 February: four days lead to it and three more to 3 March. Date 0 means no date
    // and stays 0 whatever the days.
    EXPECT_EQ(FollowupDateOf(20240225, 7), 20240303) << "through a leap February";
    EXPECT_EQ(FollowupDateOf(20231228, 7), 20240104);
    EXPECT_EQ(FollowupDateOf(20240225, 0), 20240225);
    EXPECT_EQ(FollowupDateOf(0, 7), 0);

    // A Hijri date moves through its Gregorian day and stays Hijri.
    const int start = 14450825;
    const int followup = FollowupDateOf(start, 10);
    ASSERT_TRUE(Vel::IsHijriIntDate(followup)) << followup;
    // Only year and month are compared, by dropping the last two digits; the exact distance is
    // checked next, on the Gregorian days.
    EXPECT_EQ(followup / 100, 144509) << "into the next Hijri month: " << followup;
    EXPECT_EQ(
        Vel::IntDateToQDate(SwapIntDateCalendar(start)).daysTo(Vel::IntDateToQDate(SwapIntDateCalendar(followup))), 10);

    // The doctor sets it; no doctor clears it and the duty type.
    TNormalInvoiceState s(settings(), NormalInvoiceRights());
    NormalInvoiceHeader h = TNormalInvoiceState::NewHeader(1001, 0, 20240225, 930, 1, 0);
    h.clinicId = 2;
    // The arguments after the doctor are the duty type, the duty clinic and the return days. Duty
    // type 0 is within duty, so clinic 5 replaces the 2 set above.
    h = s.WithDoctor(h, 4, 0, 5, 7);
    EXPECT_EQ(h.dutyType, 0);
    EXPECT_EQ(h.clinicId, 5) << "within duty, the duty clinic";
    EXPECT_EQ(h.followupDate, 20240303);
    // Duty type 2 with no duty clinic leaves clinic 5 in place. A missing number of days is not
    // the same as 0 days, which would give the invoice's own date.
    h = s.WithDoctor(h, 6, 2, 0, std::nullopt);
    EXPECT_EQ(h.dutyType, 2);
    EXPECT_EQ(h.clinicId, 5);
    EXPECT_EQ(h.followupDate, 20240303) << "no return days read: unchanged";
    EXPECT_EQ(TNormalInvoiceState::WithClinic(h, 8, 0).clinicId, 8);
    h.dutyType = 0;
    EXPECT_EQ(TNormalInvoiceState::WithClinic(h, 8, 5).clinicId, 5) << "within duty the duty clinic stays";
    // Seven return days are passed on purpose: without a doctor they must not give a date.
    h = s.WithDoctor(h, 0, 0, 0, 7);
    EXPECT_EQ(h.dutyType, -1);
    EXPECT_EQ(h.followupDate, 0);
}

// Follows one invoice from its first line to its closing. The steps build on each other's state,
// so their order matters.
TEST(NormalInvoiceRules, TheRequestsOfEachSave)
{
    TNormalInvoiceState s(settings(), NormalInvoiceRights());
    s.header = TNormalInvoiceState::NewHeader(1001, 4, 20240225, 930, 1, 0);
    s.header.clinicId = 3;
    s.headerState = EditState::Insert;

    // The first line of a new invoice makes the invoice with it.
    NormalInvoiceLine line = s.WithService(TNormalInvoiceState::NewLine(931), 7, 2, terms("100", "10", "15"));
    billing::InvoiceSaveRequest r = s.LineRequest(line);
    EXPECT_EQ(r.header.billId, 0);
    EXPECT_EQ(r.header.custId, 1001);
    EXPECT_EQ(r.header.doctorId, 4);
    EXPECT_EQ(r.header.billDate, 20240225);
    // Nothing has been read from the server yet, so there is nothing to compare with.
    EXPECT_FALSE(r.original);
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0].kind, billing::LineChange::Insert);
    EXPECT_EQ(r.lines[0].line.procId, 7);
    EXPECT_EQ(r.lines[0].line.unitPrice, Currency(100));
    EXPECT_EQ(r.lines[0].line.vatRatio, Currency(15));
    EXPECT_EQ(r.lines[0].line.procTime, 931);
    EXPECT_FALSE(r.header.typedDiscount);
    EXPECT_EQ(r.firstPayment, Currency());
    EXPECT_EQ(r.header.newBillId, 0);
    // A number typed on the new invoice goes with its first line where numbers may be typed.
    s.header.billId = 77;
    // Number typing is off in these settings, so the 77 is dropped and not sent.
    EXPECT_EQ(s.LineRequest(line).header.newBillId, 0);
    NormalInvoiceSettings typing = settings();
    typing.numberTyping = true;
    TNormalInvoiceState t(typing, NormalInvoiceRights());
    t.header = s.header;
    EXPECT_EQ(t.LineRequest(line).header.newBillId, 77);
    // Taken out again, since this header becomes the stored one below.
    s.header.billId = 0;

    // Saved: the stamps of what was read.
    s.headerStored = true;
    s.headerState = EditState::Browse;
    // Both headers must end up the same, as after a fresh read: the stored one is filled first and
    // then copied back.
    s.storedHeader = s.header;
    s.storedHeader.billId = 12;
    s.storedHeader.totalCost = Currency(156);
    s.storedHeader.patDisc = Currency(10);
    s.header = s.storedHeader;
    s.lines = {storedLine(1, 7, 1, "100", "10", "15"), storedLine(2, 8, 1, "35", "0", "5.25")};
    s.currentLine = 1;
    // A copy, so that s.lines keeps the line as it was read. LineRequest takes the original from
    // the current line there, which is why the request holds quantity 2 beside an original of 1.
    NormalInvoiceLine changed = s.lines[1];
    changed.qty = 2;
    r = s.LineRequest(changed);
    EXPECT_EQ(r.header.billId, 12);
    ASSERT_TRUE(r.original);
    EXPECT_EQ(r.original->totalCost, Currency(156));
    EXPECT_EQ(r.lines[0].kind, billing::LineChange::Update);
    EXPECT_EQ(r.lines[0].line.rowId, 2);
    EXPECT_EQ(r.lines[0].line.qty, 2);
    EXPECT_EQ(r.lines[0].original.qty, 1);
    EXPECT_EQ(r.lines[0].original.vatB, money("5.25"));

    // The argument is the position in the list, not the row id: position 0 is row 1, although the
    // current line is the other one.
    r = s.DeleteRequest(0);
    EXPECT_EQ(r.lines[0].kind, billing::LineChange::Delete);
    EXPECT_EQ(r.lines[0].line.rowId, 1);
    EXPECT_EQ(r.lines[0].original.patDisc, Currency(10));

    // The header: a typed number, a typed discount, the first payment.
    s.headerState = EditState::Edit;
    s.header.amount = Currency(100);
    s.discountTyped = true;
    // The number is sent here although typing is off for new invoices. The discount goes because
    // it is marked as typed, even though it equals the stored 10, and the 100 goes because the
    // header is in edit and has no receipt.
    r = s.HeaderRequest(40, 20240226, 1005);
    EXPECT_EQ(r.header.newBillId, 40);
    ASSERT_TRUE(r.header.typedDiscount);
    EXPECT_EQ(*r.header.typedDiscount, Currency(10));
    EXPECT_EQ(r.firstPayment, Currency(100));
    EXPECT_EQ(r.payDate, 20240226);
    EXPECT_EQ(r.payTime, 1005);
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_EQ(s.HeaderRequest(12, 0, 0).header.newBillId, 0) << "its own number is no renumbering";

    // Closing: only a stored invoice left without lines that is not voided.
    EXPECT_FALSE(s.CloseNeeded());
    // From here each condition of CloseNeeded is changed alone and put back, so each false answer
    // has one cause.
    s.lines.clear();
    EXPECT_TRUE(s.CloseNeeded());
    const billing::InvoiceCloseRequest close = s.CloseRequest(20240227, 1100, 2);
    EXPECT_EQ(close.billId, 12);
    EXPECT_EQ(close.transDate, 20240227);
    EXPECT_EQ(close.iAdjust, 2);
    EXPECT_EQ(close.original.totalCost, Currency(156));
    // Set on the stored header: what the server holds decides, not what is being edited.
    s.storedHeader.deleted = true;
    EXPECT_FALSE(s.CloseNeeded());
    s.storedHeader.deleted = false;
    s.headerStored = false;
    EXPECT_FALSE(s.CloseNeeded());
}

} // namespace
