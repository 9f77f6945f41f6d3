// A date-and-time field. The value has no time zone: it is kept as the
// calendar day and the time of day, as the database column holds it.
// As a float it is the platform's day count from 30 December 1899.
#pragma once

#include "Field.h"

class DateTimeField : public Field
{
public:
    explicit DateTimeField(const QString &name);
    QDateTime AsDateTime() const override;
    double AsFloat() const override;
    QString stringRule() const override;
    QVariant toStored(const QVariant &value) const override;
    QVariant fromStored(const QVariant &stored) const override;

    static qint64 encode(const QDateTime &value);
    static QDateTime decode(qint64 stored);
    // Reads "yyyy-MM-dd hh:mm:ss", ISO 8601 and "d/M/yyyy [h:mm[:ss]]".
    static QDateTime parse(const QString &text);

protected:
    QString textOf(bool display) const override;
    int defaultDisplayWidth() const override { return 18; }
};
