#include "FieldFactory.h"

#include "BooleanField.h"
#include "CurrencyField.h"
#include "DateTimeField.h"
#include "FloatField.h"
#include "IntegerField.h"
#include "ProviderLink.h"
#include "StringField.h"

#include <QRegularExpression>

std::unique_ptr<Field> FieldFactory::create(const PacketColumn &column)
{
    static const QRegularExpression sized(QStringLiteral(R"(^\s*(\w+)\s*(?:\(\s*(\d+|max)\s*(?:,\s*\d+\s*)?\))?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = sized.match(column.typeName);
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : column.typeName.trimmed().toUpper();
    const int declaredSize = m.hasMatch() ? m.captured(2).toInt() : 0;
    const QString &name = column.name;
    std::unique_ptr<Field> field;
    if (base == u"MONEY" || base == u"SMALLMONEY")
        field = std::make_unique<CurrencyField>(name);
    else if (base == u"DECIMAL" || base == u"NUMERIC")
        field = std::make_unique<BCDField>(name, declaredSize > 0 ? declaredSize : 19);
    else if (base == u"BIT")
        field = std::make_unique<BooleanField>(name);
    else if (base == u"SMALLINT" || base == u"TINYINT")
        field = std::make_unique<SmallintField>(name);
    else if (base == u"INT" || base == u"INTEGER")
        field = std::make_unique<IntegerField>(name);
    else if (base == u"BIGINT")
        field = std::make_unique<LargeintField>(name);
    else if (base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE")
        field = std::make_unique<FloatField>(name);
    else if (base == u"DATETIME" || base == u"SMALLDATETIME" || base == u"DATE" || base == u"DATETIME2")
        field = std::make_unique<DateTimeField>(name);
    else if (base == u"TEXT" || base == u"NTEXT" || ((base == u"VARCHAR" || base == u"NVARCHAR") && declaredSize == 0))
        field = std::make_unique<MemoField>(name);
    else {
        const int size = declaredSize > 0 ? declaredSize : (column.size > 0 ? column.size : 255);
        field = std::make_unique<StringField>(name, size);
    }
    field->SetReadOnly(column.readOnly);
    field->SetIsKey(column.key);
    return field;
}
