// Defensive readers of dataset fields and values: each answers a fallback
// (0, "0", false) instead of raising, for a missing field, a Null value or a
// value that does not convert. Also the two switches that make a screen's
// controls and fields editable or not.
#pragma once

#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

class Field;
class QWidget;

// With viaText: the field's text read as a whole number (0 when it is not
// one); without: 0 for Null, else the field's integer value.
int FieldAsIntSafe(const Field *field, bool viaText = false);
// The text's whole number, 0 when it is not one.
int StrToIntSafe(const QString &text);
// A word field (16-bit unsigned) is true when it holds 1; any other field
// false when Null, else its Boolean value.
bool FieldAsBoolSafe(const Field *field);
// "0" for Null, else the field's text.
QString FieldTextOrZero(const Field *field);
// The text unchanged, "0" when it is blank.
QString VarTextOrZero(const QString &text);
// The decimal text of the field's integer value.
QString FieldIntText(const Field *field);
Currency FieldAsCurrencySafe(const Field *field);
// The field's amount as money shows everywhere: grouped, two decimals
// ("1,012.50", "-3.00").
QString FieldCurrencyText(const Field *field);
// An amount held by a variant (a Currency, a number or a number's text) as text.
QString VariantCurrencyText(const QVariant &value);

// Edit boxes turn white, reachable by Tab and writable (editable) or
// button-face coloured, skipped by Tab and read-only; other controls are
// enabled or disabled.
void SetControlsEditable(const QList<QWidget *> &controls, bool editable);
void SetFieldsReadOnly(const QList<Field *> &fields, bool readOnly);
