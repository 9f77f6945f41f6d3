// Field readers that never raise, and the editable switches.
#include "FieldReaders.h"

#include "platform/dataset/Field.h"
#include "platform/dataset/NumberFormat.h"
#include "toolkit/core/VelText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <exception>

namespace {

// T comes from the fallback, and what read returns is converted to it. Only exceptions derived
// from std::exception become the fallback; others pass on to the caller.
template <class T, class F>
T orFallback(T fallback, F read)
{
    try {
        return read();
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

int FieldAsIntSafe(const Field *field, bool viaText)
{
    return orFallback(0, [&] {
        if (!field || field->IsNull())
            return 0;
        // Through its text a field holding " 12 " answers 12, and a text that is no number gives 0
        // without an exception.
        return viaText ? Vel::StrToIntZero(field->AsString().trimmed()) : field->AsInteger();
    });
}

int StrToIntSafe(const QString &text)
{
    return Vel::StrToIntZero(text.trimmed());
}

bool FieldAsBoolSafe(const Field *field)
{
    return orFallback(false, [&] {
        if (!field || field->IsNull())
            return false;
        // Only 1 counts as true in a Word field: 2 gives false.
        if (field->DataType() == FieldType::Word)
            return field->AsInteger() == 1;
        return field->AsBoolean();
    });
}

QString FieldTextOrZero(const Field *field)
{
    // An empty text that is not Null comes back empty, unlike in VarTextOrZero.
    return orFallback(QStringLiteral("0"),
                      [&] { return !field || field->IsNull() ? QStringLiteral("0") : field->AsString(); });
}

QString VarTextOrZero(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

QString FieldIntText(const Field *field)
{
    return QString::number(FieldAsIntSafe(field));
}

Currency FieldAsCurrencySafe(const Field *field)
{
    return orFallback(Currency(), [&] { return !field || field->IsNull() ? Currency() : field->AsCurrency(); });
}

QString FieldCurrencyText(const Field *field)
{
    return NumberFormat::formatCurrency(NumberFormat::MoneyPicture(), FieldAsCurrencySafe(field));
}

QString VariantCurrencyText(const QVariant &value)
{
    // A Currency is taken out by its type, without a detour through QVariant's text conversion;
    // other values are read from their trimmed text, and what Currency cannot parse gives "0".
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toPlainString();
    if (const std::optional<Currency> parsed = Currency::parse(value.toString().trimmed()))
        return parsed->toPlainString();
    return QStringLiteral("0");
}

void SetControlsEditable(const QList<QWidget *> &controls, bool editable)
{
    for (QWidget *control : controls) {
        auto *edit = qobject_cast<QLineEdit *>(control);
        if (!edit) {
            control->setEnabled(editable);
            continue;
        }
        QPalette palette = edit->palette();
        const QColor base = editable ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
        // A widget is painted from the colour group of its present state, so setting one group
        // alone would let the colour change when the window loses focus.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Base, base);
        edit->setPalette(palette);
        // ClickFocus takes the box out of the Tab order but still lets the mouse select its text
        // for copying.
        edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
        edit->setReadOnly(!editable);
    }
}

void SetFieldsReadOnly(const QList<Field *> &fields, bool readOnly)
{
    for (Field *field : fields)
        field->SetReadOnly(readOnly);
}
