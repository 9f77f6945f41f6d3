// A field of a client dataset: its name and display properties, and typed
// access to its value in the dataset's active record. The subclasses fix the
// stored type and the text rules; calculated and lookup fields hold values
// computed per record and are never written back to the provider.
#pragma once

#include "RecordStore.h"
#include "platform/base/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class ClientDataSet;

enum class FieldType {
    String,
    Smallint,
    Integer,
    Word,
    Largeint,
    Float,
    Currency,
    BCD,
    Boolean,
    Memo,
    DateTime,
    IntegerDate,
    IntegerTime
};

enum class FieldKind { Data, Calculated, Lookup };

enum class TextAlignment { LeftJustify, RightJustify, Center };

class Field
{
public:
    Field(const QString &name, FieldType type, StorageKind storage, int size = 0);
    virtual ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    FieldType DataType() const { return m_type; }
    StorageKind storageKind() const { return m_storage; }
    ClientDataSet *DataSet() const { return m_dataSet; }
    // Position among the dataset's fields, -1 when the field has no dataset.
    int Index() const { return m_index; }

    QString FieldName() const { return m_name; }
    void SetFieldName(const QString &name) { m_name = name; }
    // The label when set, else the field name.
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString &label) { m_label = label; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : defaultDisplayWidth(); }
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    TextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TextAlignment a) { m_alignment = a; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    bool Required() const { return m_required; }
    void SetRequired(bool on) { m_required = on; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask) { m_editMask = mask; }
    // A key column of the provider's base table.
    bool IsKey() const { return m_key; }
    void SetIsKey(bool on) { m_key = on; }

    FieldKind Kind() const { return m_kind; }
    void SetFieldKind(FieldKind kind)
    {
        m_kind = kind;
        m_direct = DirectRead::None; // until the dataset binds it again
    }
    bool Calculated() const { return m_kind == FieldKind::Calculated; }
    bool Lookup() const { return m_kind == FieldKind::Lookup; }
    // Makes this a lookup field: the record of `lookupDataSet` whose
    // `lookupKeyFields` equal this dataset's `keyFields` gives `resultField`.
    void SetLookup(ClientDataSet *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &resultField);
    ClientDataSet *LookupDataSet() const { return m_lookupDataSet; }
    QString KeyFields() const { return m_keyFields; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    QString LookupResultField() const { return m_lookupResultField; }

    // The value of the active record; Null reads as an invalid QVariant. A
    // bound data field answers IsNull from its column's Null mark.
    bool IsNull() const { return m_direct != DirectRead::None ? directNull() : storedNull(); }
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }
    // Writes a value of any kind, converted to the field's type; raises
    // DatabaseError when it does not convert or the dataset is not editing.
    void SetAsVariant(const QVariant &value);
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    void Clear() { SetAsVariant(QVariant()); }
    // Moves the focus to the control that shows the field (the first that can
    // take it); false when no control could.
    bool FocusControl();

    // Which typed read answers AsVariant's value straight from the dataset's
    // column (AsLargeInt, AsCurrency, AsBoolean or AsString), for code that
    // reads many records; None when only AsVariant gives it.
    enum class DirectRead : uint8_t { None, Int32, Int64, Money, Flag, Text };
    DirectRead directReadNow() const { return m_direct; }

    // The typed reads. A data field that keeps its value as the read gives
    // it (an integer, money, flag or text field) is read here from the
    // dataset's column, with no call: a walk over many records is mostly
    // these. Any other read takes the field type's rule below.
    //
    // AsString hands out the text without a copy: a data text field's text
    // as the dataset holds it, any other field's text made by its type's
    // rule and kept in the field. The reference holds until this field is
    // read as text again (AsString, Text, DisplayText) or the dataset
    // changes (an edit, an insert, a post, a cancel) or closes; a caller that
    // keeps the text past that keeps a copy of it, as in
    // `const QString name = field.AsString();`.
    const QString &AsString() const { return m_direct == DirectRead::Text ? directTextRef() : keptText(); }
    int AsInteger() const
    {
        return m_direct == DirectRead::Int32   ? directInt32()
               : m_direct == DirectRead::Int64 ? int(directInt64())
                                               : integerRule();
    }
    qint64 AsLargeInt() const
    {
        return m_direct == DirectRead::Int32   ? directInt32()
               : m_direct == DirectRead::Int64 ? directInt64()
                                               : largeIntRule();
    }
    Currency AsCurrency() const
    {
        return m_direct == DirectRead::Money ? Currency::fromRaw(directInt64()) : currencyRule();
    }
    bool AsBoolean() const { return m_direct == DirectRead::Flag ? directInt32() != 0 : booleanRule(); }
    virtual void SetAsString(const QString &text);
    virtual void SetAsInteger(int value);
    virtual void SetAsLargeInt(qint64 value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    virtual void SetAsCurrency(Currency value);
    virtual void SetAsBoolean(bool value);
    virtual QDateTime AsDateTime() const;
    virtual void SetAsDateTime(const QDateTime &value);

    // The edit text and the display text, through OnGetText when set.
    QString Text() const;
    QString DisplayText() const;
    // The text setter controls use: OnSetText when set, else the field's rule.
    void SetText(const QString &text);

    // The value before the record's unapplied changes (Null for an inserted
    // record), and the value now.
    QVariant OldValue() const;
    QVariant NewValue() const { return AsVariant(); }

    // Whether a control should accept the character for this field.
    virtual bool IsValidChar(QChar c) const;

    std::function<void(Field &)> OnChange;
    std::function<void(Field &)> OnValidate;
    std::function<void(Field &, QString &text, bool displayText)> OnGetText;
    std::function<void(Field &, const QString &text)> OnSetText;

    // Converts a value of any kind to the stored form; raises DatabaseError.
    virtual QVariant toStored(const QVariant &value) const = 0;
    // The value of the stored form as callers see it (Currency, QDateTime...).
    virtual QVariant fromStored(const QVariant &stored) const;

protected:
    // How a field type reads its value as text, a number, money or a flag.
    virtual QString stringRule() const;
    virtual int integerRule() const;
    virtual qint64 largeIntRule() const;
    virtual Currency currencyRule() const;
    virtual bool booleanRule() const;

    // Which typed read a data field answers straight from its column: the
    // one its type's rule would answer the same way. A type whose rule for
    // that read does anything more answers None.
    virtual DirectRead directRead() const { return DirectRead::None; }

    // The text of a value: with `display`, formatted by DisplayFormat.
    virtual QString textOf(bool display) const;
    virtual void setTextRule(const QString &text) { SetAsString(text); }
    virtual int defaultDisplayWidth() const { return 10; }
    [[noreturn]] void raiseConversion(const QVariant &value, const QString &typeName) const;

    // The stored form of the active record's value.
    QVariant stored() const;

private:
    bool directNull() const
    {
        const qint64 rec = *m_activeRecord;
        return rec < 0 || m_rows->isNull(m_slot, uint32_t(rec));
    }
    bool storedNull() const;
    // The active record's value in the field's column; 0 or an empty text
    // when there is no active record (a Null cell holds the same).
    int32_t directInt32() const
    {
        const qint64 rec = *m_activeRecord;
        return rec < 0 ? 0 : m_rows->int32(m_slot, uint32_t(rec));
    }
    int64_t directInt64() const
    {
        const qint64 rec = *m_activeRecord;
        return rec < 0 ? 0 : m_rows->int64(m_slot, uint32_t(rec));
    }
    const QString &directTextRef() const
    {
        const qint64 rec = *m_activeRecord;
        return rec < 0 ? s_noText : m_rows->text(m_slot, uint32_t(rec));
    }
    // The type's rule's text, kept in m_kept.
    const QString &keptText() const;
    static const QString s_noText;

    friend class ClientDataSet;
    ClientDataSet *m_dataSet = nullptr;
    // The dataset's rows and active record, for the direct reads; set with
    // m_dataSet. m_direct is set while the field is a bound data field.
    const RecordStore *m_rows = nullptr;
    const qint64 *m_activeRecord = nullptr;
    DirectRead m_direct = DirectRead::None;
    int m_index = -1;
    int m_slot = -1; // store column for data fields, calculated slot otherwise
    bool m_default = false; // made from a packet column, gone when the dataset closes

    QString m_name;
    FieldType m_type;
    StorageKind m_storage;
    FieldKind m_kind = FieldKind::Data;
    QString m_label;
    int m_displayWidth = 0;
    TextAlignment m_alignment = TextAlignment::LeftJustify;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_required = false;
    bool m_key = false;
    int m_size = 0;
    QString m_displayFormat;
    QString m_editMask;

    ClientDataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    mutable QString m_kept; // the last text AsString read by the field's rule
};

namespace FieldConvert {
// Any value as a 64-bit integer (a double or an amount is rounded); false
// when it is no number.
bool toInt64(const QVariant &value, qint64 &out);
} // namespace FieldConvert
