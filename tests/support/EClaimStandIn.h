// A stand-in for the outside e-claims clearing service in the tests: it
// reads the staging tables as that service takes a claim and lists what it
// could not take. Per claim of wsl_geninfo: the not-null columns filled,
// the claim date and member's birth date read as days, the amounts as
// decimals, at least one invoice and exactly one illness row; per invoice:
// its service lines, each line's gross its quantity times its unit price,
// and the invoice's gross, patient share and net the sums of its lines';
// the claim's totals the sums of its invoices'. It never writes.
#pragma once

#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

class EClaimStandIn
{
public:
    explicit EClaimStandIn(sql::SqlConnection &db) : m_db(db) {}

    // The claims it found and what it could not take; `problems` is empty
    // when every claim reads as the service expects.
    struct Reading
    {
        QStringList claims;
        QStringList problems;
    };

    Reading read()
    {
        Reading out;
        const sql::SqlResult info = select(
            QStringLiteral("Select PROVCLAIMNO, PATFILENO, PHYID, CLAIMDATE, MEMBERDOB, TOTCLAIMGRSAMT, TOTCLAIMDISC, "
                           "TOTCLAIMPATSHARE, TOTCLAIMNETAMT From wsl_geninfo Order By PROVCLAIMNO"));
        for (const QVariantList &g : info.rows) {
            const QString claim = g[0].toString();
            out.claims << claim;
            const auto problem = [&](const QString &what) { out.problems << claim + QStringLiteral(": ") + what; };
            if (g[1].toString().isEmpty())
                problem(QStringLiteral("PATFILENO missing"));
            if (g[2].toString().isEmpty())
                problem(QStringLiteral("PHYID missing"));
            if (!g[3].toDateTime().isValid())
                problem(QStringLiteral("CLAIMDATE is no date"));
            if (g[4].isValid() && !g[4].toDateTime().isValid())
                problem(QStringLiteral("MEMBERDOB is no date"));
            Currency claimTotals[4];
            for (int i = 0; i < 4; ++i)
                claimTotals[i] = amount(g[5 + i], problem);

            Currency invoiceSums[4];
            const sql::SqlResult invoices = select(
                QStringLiteral("Select INVOICENO, INVOICEDATE, TOTINVGRSAMT, TOTINVDISC, TOTINVPATSHARE, TOTINVNETAMT "
                               "From wsl_invoices Where PROVCLAIMNO = ?"),
                {claim});
            if (invoices.rows.isEmpty())
                problem(QStringLiteral("no invoice"));
            for (const QVariantList &inv : invoices.rows) {
                const QString invoiceNo = inv[0].toString();
                if (!inv[1].toDateTime().isValid())
                    problem(invoiceNo + QStringLiteral(" INVOICEDATE is no date"));
                Currency totals[4];
                for (int i = 0; i < 4; ++i) {
                    totals[i] = amount(inv[2 + i], problem);
                    invoiceSums[i] += totals[i];
                }
                Currency lineSums[4];
                const sql::SqlResult lines = select(
                    QStringLiteral("Select SERVICECODE, QTY, UNITSERVICEPRICE, TOTSERVICEGRSAMT, TOTSERVICEDISC, "
                                   "TOTSERVICEPATSHARE, TOTSERVICENETAMT From wsl_service_details Where INVOICENO = ?"),
                    {invoiceNo});
                for (const QVariantList &l : lines.rows) {
                    const Currency qty = amount(l[1], problem), price = amount(l[2], problem);
                    for (int i = 0; i < 4; ++i)
                        lineSums[i] += amount(l[3 + i], problem);
                    if (price * qty.units() != amount(l[3], problem))
                        problem(invoiceNo + u'/' + l[0].toString() + QStringLiteral(" gross is not QTY x price"));
                }
                const char *names[] = {"gross", "discount", "patient share", "net"};
                for (int i = 0; i < 4; ++i)
                    if (lineSums[i] != totals[i])
                        problem(QStringLiteral("invoice %1 %2 %3 but its lines %4")
                                    .arg(invoiceNo, QLatin1String(names[i]), totals[i].toPlainString(),
                                         lineSums[i].toPlainString()));
            }
            for (int i = 0; i < 4; ++i)
                if (invoiceSums[i] != claimTotals[i])
                    problem(QStringLiteral("claim totals differ from its invoices'"));
            const int illness =
                select(QStringLiteral("Select Count(*) From wsl_claim_illness Where PROVCLAIMNO = ?"), {claim})
                    .rows.value(0)
                    .value(0)
                    .toInt();
            if (illness != 1)
                problem(QStringLiteral("%1 illness rows").arg(illness));
        }
        return out;
    }

    // The rows of the five staging tables: "invoices/lines/diagnoses/information/illness".
    QString counts()
    {
        QStringList out;
        for (const char *table :
             {"wsl_invoices", "wsl_service_details", "wsl_claim_diagnosis", "wsl_geninfo", "wsl_claim_illness"})
            out << select(QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table)))
                       .rows.value(0)
                       .value(0)
                       .toString();
        return out.join(u'/');
    }

private:
    sql::SqlResult select(const QString &sql, const QVariantList &params = {})
    {
        sql::SqlResult r = m_db.execute(sql, params);
        if (!r.ok)
            ADD_FAILURE() << r.error.toStdString();
        return r;
    }
    template <typename P>
    static Currency amount(const QVariant &v, P &&problem)
    {
        if (!v.isValid())
            return Currency();
        const std::optional<Currency> c = v.metaType() == QMetaType::fromType<Currency>()
                                              ? std::optional<Currency>(v.value<Currency>())
                                              : Currency::parse(v.toString());
        if (!c)
            problem(QStringLiteral("amount \"%1\" does not read").arg(v.toString()));
        return c.value_or(Currency());
    }

    sql::SqlConnection &m_db;
};

} // namespace testsupport
