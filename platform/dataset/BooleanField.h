// A Boolean field; its texts are DisplayValues, "True;False" unless set.
#pragma once

#include "Field.h"

// The storage kind is inherited from Field, not declared here.
class BooleanField : public Field
{
public:
    explicit BooleanField(const QString &name);
    bool booleanRule() const override;
    QString stringRule() const override;
    void SetAsString(const QString &text) override;
    QVariant toStored(const QVariant &value) const override;
    QVariant fromStored(const QVariant &stored) const override;
    // The true text comes first; the string is joined anew on each call.
    QString DisplayValues() const { return m_trueText + u';' + m_falseText; }
    void SetDisplayValues(const QString &values);

protected:
    // ClientDataSet::bindFields honours Flag only over Int32 storage and otherwise uses None.
    DirectRead directRead() const override { return DirectRead::Flag; }

private:
    QString m_trueText = QStringLiteral("True");
    QString m_falseText = QStringLiteral("False");
};
