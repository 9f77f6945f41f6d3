// Unit prices and VAT percentages of services.
#include "domain/billing/ServicePrice.h"

#include "platform/base/MoneyDisplay.h"

// Settles which VAT percentages and which unit price a service carries, from settings and prices
// the caller passes in. ServiceVatSource reduces the tax switches to one choice, and both
// ServiceVatRates and ServiceVatRuleText switch on it, so a new way of charging has to be added in
// all three. ServiceUnitCost stands apart and takes no part in the tax rules.
VatSource ServiceVatSource(const TaxSettings &tax)
{
    if (!tax.UseTax)
        return VatSource::None;
    // The order of these tests is the precedence when several switches are on: with both the
    // service and the one-ratio switch set, the service's own rate wins.
    if (tax.Each_Service_has_its_own_ratio)
        return VatSource::Service;
    if (tax.Each_group_is_subject_to_its_own_ratio)
        return VatSource::Group;
    if (tax.One_ratio_for_all_services)
        return VatSource::OneRatio;
    return VatSource::None;
}

VatRates ServiceVatRates(const TaxSettings &tax, Currency serviceVat, Currency groupVat, bool citizen)
{
    VatRates rates;
    switch (ServiceVatSource(tax)) {
    case VatSource::None:
        return rates;
    case VatSource::Service:
        // grVat holds the group's rate whichever source is chosen. With a service at 5, its group
        // at 10 and Tax_Ratio 15, Service gives {5, 10}, Group {10, 10} and OneRatio {15, 10}.
        rates = {serviceVat, groupVat};
        break;
    case VatSource::Group:
        rates = {groupVat, groupVat};
        break;
    case VatSource::OneRatio:
        rates = {tax.Tax_Ratio, groupVat};
        break;
    }
    // Tested after the switch so that it clears both rates whatever their source; it needs the
    // patient's flag and the setting together.
    if (citizen && tax.Avoid_Saudian_of_tax)
        rates = {};
    return rates;
}

QString ServiceVatRuleText(const TaxSettings &tax, bool forGroups, bool arabic)
{
    const auto pick = [arabic](const char *a, const char *e) { return QString::fromUtf8(arabic ? a : e); };
    const QString when =
        forGroups ? pick("نسبة ضريبة المجموعة تحتسب على خدماتها فقط مع إعداد \"كل مجموعة تخضع لنسبتها\" "
                         "(Each_group_is_subject_to_its_own_ratio) ومع \"استخدام الضريبة\".",
                         "A group's VAT ratio is charged on its services only under the setting \"Each group is "
                         "subject to its own ratio\" (Each_group_is_subject_to_its_own_ratio) with \"Use Tax\".")
                  : pick("نسبة ضريبة الخدمة تحتسب على فواتيرها فقط مع إعداد \"لكل خدمة نسبتها\" "
                         "(Each_Service_has_its_own_ratio) ومع \"استخدام الضريبة\".",
                         "A service's own VAT ratio is charged on its invoices only under the setting \"Each "
                         "service has its own ratio\" (Each_Service_has_its_own_ratio) with \"Use Tax\".");
    // Where the choice is: the Options' Tax page shows only one of the three.
    const QString where = pick("صفحة \"الضريبة\" في \"الاعدادات\" تعرض \"نسبة موحدة لكل الخدمات\" و\"نسبة الضريبة\" "
                               "فقط؛ ولا يظهر فيها الخياران الآخران.",
                               "Options, Tax shows only \"One ratio for all services\" with its \"Tax rate\"; the "
                               "other two choices are not shown there.");
    QString now;
    switch (ServiceVatSource(tax)) {
    case VatSource::None:
        // None is reached in two ways, so UseTax is asked again to tell the user which one
        // applies.
        now = tax.UseTax ? pick("الآن: لم يختر أي أسلوب لتطبيق الضريبة، فلا تحتسب ضريبة.",
                                "Now: no way of charging VAT is chosen, so no VAT is charged.")
                         : pick("الآن: \"استخدام الضريبة\" غير مفعل، فلا تحتسب ضريبة.",
                                "Now: \"Use Tax\" is off, so no VAT is charged.");
        break;
    case VatSource::Service:
        now = pick("الآن: تحتسب نسبة كل خدمة.", "Now: each service's own ratio is charged.");
        break;
    case VatSource::Group:
        now = pick("الآن: تحتسب نسبة مجموعة كل خدمة.", "Now: each service is charged its group's ratio.");
        break;
    case VatSource::OneRatio:
        // The parentheses make the ratio go into whichever language was picked. The second percent
        // sign is followed by a space, so arg leaves it as text.
        now = (arabic ? QStringLiteral("الآن: تحتسب نسبة موحدة %1 % على كل الخدمات (\"نسبة الضريبة\" في "
                                       "\"الاعدادات\"، \"الضريبة\").")
                      : QStringLiteral("Now: one ratio of %1 % is charged on every service (\"Tax rate\" in "
                                       "Options, Tax)."))
                  .arg(MoneyDisplay::percentText(tax.Tax_Ratio));
        break;
    }
    return when + QLatin1Char(' ') + where + QLatin1Char(' ') + now;
}

Currency ServiceUnitCost(Currency listCost, Currency offerCost, bool useOfferCost, Currency defaultCost)
{
    // The fallback looks only at the price chosen here: list 100, offer 0 and default 80 give 80
    // when offers are asked for, not 100.
    const Currency cost = useOfferCost ? offerCost : listCost;
    return cost.isZero() ? defaultCost : cost;
}
