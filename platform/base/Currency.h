// Exact money: a signed count of ten-thousandths in 64 bits, as the database's
// money type keeps it. Text is always read and written with "." as the decimal
// point, whatever the locale. Arithmetic is exact; where a result needs more
// than four decimals (multiplying by a rate, dividing) it is rounded half away
// from zero, the database's own rule.
#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int units) : m_raw(int64_t(units) * Scale) {}
    static constexpr Currency fromRaw(int64_t tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * Scale); }
    // Nearest value with four decimals (half away from zero).
    static Currency fromDouble(double value);
    // Parses "-1234.5", "+0.25", "1,234.50", ".5" and Arabic-Indic digits; more
    // than four decimals are rounded. Empty, malformed or out-of-range text gives nullopt.
    static std::optional<Currency> parse(QStringView text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Whole units, truncated toward zero.
    constexpr int64_t units() const { return m_raw / Scale; }
    // Fraction in ten-thousandths, same sign as the value.
    constexpr int64_t fraction() const { return m_raw % Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // "-1234.5000" with exactly `decimals` places (0..4), rounded half away from zero.
    QString toString(int decimals = 4) const;
    // Shortest text that reads back exactly: "12.5", "-3", "0.0001".
    QString toPlainString() const;

    // Rounded to `decimals` places (0..4), half away from zero.
    Currency rounded(int decimals) const;
    // Fraction dropped toward zero.
    constexpr Currency truncated() const { return fromRaw(m_raw - m_raw % Scale); }

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr Currency operator*(Currency a, int64_t n) { return fromRaw(a.m_raw * n); }
    friend constexpr Currency operator*(int64_t n, Currency a) { return fromRaw(a.m_raw * n); }
    // Product of two amounts or of an amount and a rate given as Currency
    // (15% is Currency::parse("0.15")), rounded to four decimals.
    Currency multipliedBy(Currency rate) const;
    // Product with a floating rate, rounded to four decimals.
    Currency multipliedBy(double rate) const;
    // Quotient rounded to four decimals; nullopt when dividing by zero.
    std::optional<Currency> dividedBy(int64_t divisor) const;
    std::optional<Currency> dividedBy(Currency divisor) const;

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_raw <=> b.m_raw; }

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
