/*
 * Turns the description of a packet column into a concrete Field object. create splits the
 * declared type into a base name and a size, picks the class by that name, and falls back to
 * byKind when the name is not in its list. It then copies the read-only and key marks and asks two
 * program-wide callbacks, by column name, how whole numbers and money should look. The setters
 * replace those callbacks, and create reads them afresh on each call.
 */
#include "FieldFactory.h"

#include "BooleanField.h"
#include "CurrencyField.h"
#include "DateTimeField.h"
#include "FloatField.h"
#include "IntegerField.h"
#include "StringField.h"
#include "platform/remote/DataPacket.h"

#include <QRegularExpression>

namespace {

// The static lives inside the function, so it is built on the first call and a setter can run
// during another unit's static initialisation. An empty function means that no look is assigned.
std::function<IntegerLook(const QString &)> &integerLooks()
{
    static std::function<IntegerLook(const QString &)> lookOf;
    return lookOf;
}

// The kind carries no width, so Integer takes the 64-bit field, which also holds any narrower
// value.
std::unique_ptr<Field> byKind(const QString &name, remote::FieldKind kind, int size)
{
    switch (kind) {
    case remote::FieldKind::Integer:
        return std::make_unique<LargeintField>(name);
    case remote::FieldKind::Boolean:
        return std::make_unique<BooleanField>(name);
    case remote::FieldKind::Currency:
        return std::make_unique<BCDField>(name);
    case remote::FieldKind::Float:
        return std::make_unique<FloatField>(name);
    case remote::FieldKind::DateTime:
        return std::make_unique<DateTimeField>(name);
    case remote::FieldKind::Text:
    case remote::FieldKind::Bytes:
        break;
    }
    // Text and Bytes arrive here: a known length gives a bounded string, and size 0 gives a memo.
    if (size > 0)
        return std::make_unique<StringField>(name, size);
    return std::make_unique<MemoField>(name);
}

std::function<bool(const QString &)> &wholeMoney()
{
    static std::function<bool(const QString &)> isWhole;
    return isWhole;
}

} // namespace

std::unique_ptr<Field> FieldFactory::create(const remote::PacketColumn &column)
{
    // The type may come bare ("VARCHAR", size apart) or declared ("VARCHAR(60)").
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*(\w+)\s*(?:\(\s*(\d+|max)\s*(?:,\s*\d+\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // "DECIMAL(10,2)" yields the base DECIMAL and the size 10, which only the character types and
    // byKind use. A type that does not fit the pattern, such as one of two words, is compared
    // whole after trimming.
    const auto m = declared.match(column.type);
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : column.type.trimmed().toUpper();
    // A size sent apart wins over the declared one. "VARCHAR(max)" with no size apart gives 0,
    // because toInt fails on "max", and so ends as a memo.
    const int size = column.size > 0 ? column.size : (m.hasMatch() ? m.captured(2).toInt() : 0);
    const QString &name = column.name;
    std::unique_ptr<Field> field;
    if (base == u"MONEY" || base == u"SMALLMONEY")
        field = std::make_unique<CurrencyField>(name);
    else if (base == u"DECIMAL" || base == u"NUMERIC")
        field = std::make_unique<BCDField>(name);
    else if (base == u"BIT")
        field = std::make_unique<BooleanField>(name);
    else if (base == u"SMALLINT" || base == u"TINYINT")
        field = std::make_unique<SmallintField>(name);
    else if (base == u"INT" || base == u"INTEGER")
        field = std::make_unique<IntegerField>(name);
    else if (base == u"BIGINT")
        field = std::make_unique<LargeintField>(name);
    else if (base == u"FLOAT" || base == u"REAL")
        field = std::make_unique<FloatField>(name);
    else if (base == u"DATETIME" || base == u"SMALLDATETIME" || base == u"DATE")
        field = std::make_unique<DateTimeField>(name);
    else if (base == u"TEXT" || base == u"NTEXT")
        field = std::make_unique<MemoField>(name);
    else if (base == u"VARCHAR" || base == u"NVARCHAR" || base == u"CHAR" || base == u"NCHAR")
        field = size > 0 ? std::unique_ptr<Field>(std::make_unique<StringField>(name, size))
                         : std::unique_ptr<Field>(std::make_unique<MemoField>(name));
    else
        field = byKind(name, column.kind, size);
    field->SetReadOnly(column.readOnly);
    field->SetIsKey(column.key);
    // LargeintField derives from IntegerField and passes the cast too, so the DataType test is
    // what keeps looks off 64-bit columns. The callback is tested before the call because calling
    // an empty std::function throws.
    if (auto *number = dynamic_cast<IntegerField *>(field.get());
        number && integerLooks()
        && (field->DataType() == FieldType::Integer || field->DataType() == FieldType::Smallint))
        number->SetLook(integerLooks()(name));
    if (field->DataType() == FieldType::Currency && wholeMoney() && wholeMoney()(name))
        field->SetDisplayFormat(QStringLiteral("0"));
    return field;
}

void FieldFactory::setIntegerLooks(std::function<IntegerLook(const QString &)> lookOf)
{
    integerLooks() = std::move(lookOf);
}

void FieldFactory::setWholeMoneyColumns(std::function<bool(const QString &)> isWhole)
{
    wholeMoney() = std::move(isWhole);
}
