// The cash invoice editor shows a line as the server stores it: over each
// tax base, a citizen with and without the exemption, a class patient, a
// typed price, quantity and discount, and the offer price, the line the
// window holds before its save equals the Bills_b row the real server on
// loopback then wrote, and both equal the figures worked by hand.
#include "NormalInvoiceOnServer.h"

#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"

#include <QLineEdit>
#include <QTest>

namespace {

using namespace invoicetest;
using billing::VatBase;

// Qty, Unit_price, Pat_disc, VAT_Ratio and VAT_B of a line.
struct LineFigures
{
    int qty = 0;
    Currency price, discount, ratio, vat;
};

void expectEqual(const char *what, const LineFigures &a, const LineFigures &b)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(a.qty, b.qty);
    EXPECT_EQ(a.price.toString(4).toStdString(), b.price.toString(4).toStdString()) << "price";
    EXPECT_EQ(a.discount.toString(4).toStdString(), b.discount.toString(4).toStdString()) << "discount";
    EXPECT_EQ(a.ratio.toString(4).toStdString(), b.ratio.toString(4).toStdString()) << "ratio";
    EXPECT_EQ(a.vat.toString(4).toStdString(), b.vat.toString(4).toStdString()) << "vat";
}

class LinePriceAgreement : public NormalInvoiceOnServer
{
protected:
    // Types `text` into the cell of the current line as a person does: a
    // click on the cell unless it is current, the first key opens its
    // editor, the rest, Return.
    void typeInCell(TEditNormalInvoiceForm &form, int column, const QString &text)
    {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        const QModelIndex cell = form.G->model()->index(form.G->currentIndex().row(), column);
        // Return leaves the next cell current, where the person types on.
        if (form.G->currentIndex().column() != column)
            QTest::mouseClick(form.G->viewport(), Qt::LeftButton, {}, form.G->visualRect(cell).center());
        QTest::keyClick(form.G, text.at(0).toLatin1());
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : form.G->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor) << "the key opens the cell's editor";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    static LineFigures shown(ClientDataSet &line)
    {
        const auto c = [&line](const char *f) { return line.FieldByName(QString::fromLatin1(f)).AsCurrency(); };
        return {line.FieldByName(QStringLiteral("Qty")).AsInteger(), c("Unit_price"), c("Pat_disc"), c("VAT_Ratio"),
                c("VAT_B")};
    }
    LineFigures stored(int billId, int procId) const
    {
        const auto r = row(QStringLiteral("Select Qty, Unit_price, Pat_disc, VAT_Ratio, VAT_B From Bills_b Where "
                                          "Bill_type = 1 And Bill_id = %1 And Proc_id = %2")
                               .arg(billId)
                               .arg(procId));
        return {r.value(0).toInt(), moneyOf(r.value(1)), moneyOf(r.value(2)), moneyOf(r.value(3)), moneyOf(r.value(4))};
    }
};

// 15 % for all services, prices rounded up to a whole amount; service A at
// 100 (offer 80) with the class's 10 %, B at 35 (offer 30) with the class's
// 0, the consultation at 50. Each case picks a service on a new invoice and
// types what it gives into the cells; `overSavedB` puts the service instead
// on a saved line of B, written before deduction (VAT 5.25) in a window
// opened before the tax base was set to the case's.
TEST_F(LinePriceAgreement, TheEditorsLineIsTheLineTheServerStores)
{
    struct Case
    {
        const char *name;
        VatBase base;
        bool avoidCitizens;
        int patient, service;
        bool offer, overSavedB;
        const char *price, *qty, *discount; // typed, nullptr for none
        LineFigures expected;
    };
    // A case a line or two, its figures by hand last.
    // clang-format off
    const Case cases[] = {
        {"no tax base: a new line has no VAT", VatBase::Kept, false, ClassPatient, A, false, false, nullptr, "2",
         nullptr, {2, Currency(100), Currency(20), Currency(15), Currency()}},
        {"before deduction, a class patient", VatBase::BeforeDeduction, false, ClassPatient, A, false, false, nullptr,
         "3", nullptr, {3, Currency(100), Currency(30), Currency(15), Currency(15)}},
        {"after deduction, a class patient", VatBase::AfterDeduction, false, ClassPatient, A, false, false, nullptr,
         "2", nullptr, {2, Currency(100), Currency(20), Currency(15), money("13.5")}},
        {"on the bear: a cash line bears all", VatBase::OnBear, false, PlainPatient, B, false, false, nullptr, "2", "5",
         {2, Currency(35), Currency(5), Currency(15), money("5.25")}},
        {"a citizen free of tax", VatBase::BeforeDeduction, true, CitizenPatient, A, false, false, nullptr, nullptr,
         nullptr, {1, Currency(100), Currency(10), Currency(), Currency()}},
        {"a citizen taxed without the exemption", VatBase::AfterDeduction, false, CitizenPatient, A, false, false,
         nullptr, nullptr, nullptr, {1, Currency(100), Currency(10), Currency(15), money("13.5")}},
        {"a typed price carries the class discount", VatBase::AfterDeduction, false, ClassPatient, A, false, false,
         "120.5", "2", nullptr, {2, money("120.5"), money("24.1"), Currency(15), money("16.2675")}},
        {"a typed price, quantity and discount", VatBase::AfterDeduction, false, PlainPatient, B, false, false, "40",
         "4", "10", {4, Currency(40), Currency(10), Currency(15), money("5.625")}},
        {"the offer price of a class patient", VatBase::BeforeDeduction, false, ClassPatient, A, true, false, nullptr,
         nullptr, nullptr, {1, Currency(80), Currency(8), Currency(15), Currency(12)}},
        {"the offer price after deduction", VatBase::AfterDeduction, false, PlainPatient, B, true, false, nullptr,
         nullptr, "3", {1, Currency(30), Currency(3), Currency(15), money("4.05")}},
        {"a consultation", VatBase::BeforeDeduction, false, PlainPatient, Consultation, false, false, nullptr, nullptr,
         nullptr, {1, Currency(50), Currency(), Currency(15), money("7.5")}},
        {"a quantity of 0 is one unit", VatBase::AfterDeduction, false, PlainPatient, B, false, false, nullptr, "0",
         nullptr, {1, Currency(35), Currency(), Currency(15), money("5.25")}},
        {"a negative discount is none", VatBase::AfterDeduction, false, PlainPatient, B, false, false, nullptr, nullptr,
         "-5", {1, Currency(35), Currency(), Currency(15), money("5.25")}},
        {"no tax base: a saved line given another service keeps its VAT", VatBase::Kept, false, PlainPatient, A, false,
         true, nullptr, nullptr, nullptr, {1, Currency(100), Currency(), Currency(15), money("5.25")}},
    };
    // clang-format on
    ToolkitStart::run();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Cust_ledger; "
                           "Update Customers Set Debits = 0, Credits = 0"));
        TEditNormalInvoiceForm *form = nullptr;
        if (c.overSavedB) {
            useTaxBase(VatBase::BeforeDeduction, c.avoidCitizens);
            TEditNormalInvoiceForm *first = openNew(c.patient);
            ASSERT_TRUE(first);
            ASSERT_NO_FATAL_FAILURE(addLine(*first, B));
            const int bill = billIdOf(*first);
            ASSERT_TRUE(closeWindow(first));
            useTaxBase(c.base, c.avoidCitizens);
            form = openSaved(bill, c.patient);
            ASSERT_TRUE(form);
            ASSERT_NO_FATAL_FAILURE(goTo(*form, B));
            ASSERT_NO_FATAL_FAILURE(typeInCell(*form, ColProcId, QString::number(c.service)));
            ASSERT_EQ(form->Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), c.service);
        } else {
            useTaxBase(c.base, c.avoidCitizens);
            form = openNew(c.patient);
            ASSERT_TRUE(form);
            ASSERT_NO_FATAL_FAILURE(pick(*form, c.service, c.offer));
        }
        const std::pair<int, const char *> typed[] = {{ColPrice, c.price}, {ColQty, c.qty}, {ColDiscount, c.discount}};
        for (const auto &[column, text] : typed) {
            if (text) {
                SCOPED_TRACE(column);
                ASSERT_NO_FATAL_FAILURE(typeInCell(*form, column, QString::fromLatin1(text)));
            }
        }
        ASSERT_NE(form->Lines().State(), DataSetState::Browse) << "the line is still being edited";
        const LineFigures onScreen = shown(form->Lines());
        ASSERT_NO_FATAL_FAILURE(saveLine(*form));
        const LineFigures onServer = stored(billIdOf(*form), c.service);
        expectEqual("the editor's line and the stored line", onScreen, onServer);
        expectEqual("the stored line and the figures by hand", onServer, c.expected);
        ASSERT_TRUE(closeWindow(form));
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
