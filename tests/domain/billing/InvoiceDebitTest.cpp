// The patient's debit of an invoice: the total less both discounts, exact to
// the fourth decimal, and negative when the discounts pass the total (a
// rebuild posts it as it stands).
#include "domain/billing/InvoiceDebit.h"

#include <gtest/gtest.h>

namespace {

Currency money(const char *text)
{
    const std::optional<Currency> value = Currency::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(Currency());
}

TEST(InvoiceDebit, TotalLessTheCompanyAndPatientDiscounts)
{
    struct Case
    {
        const char *total, *coDisc, *patDisc, *debit;
    };
    const Case cases[] = {
        {"100", "0", "0", "100"},  {"100", "30", "0", "70"},     {"100", "0", "15", "85"},
        {"100", "30", "15", "55"}, {"0.3", "0.1", "0.1", "0.1"}, {"1150.0001", "0.0001", "0", "1150"},
        {"50", "40", "20", "-10"}, {"0", "0", "0", "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InvoicePatientDebit(money(c.total), money(c.coDisc), money(c.patDisc)), money(c.debit))
            << c.total << " - " << c.coDisc << " - " << c.patDisc;
}

} // namespace
