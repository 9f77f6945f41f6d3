/*
 * Turns a grid's columns into a tagged Qt data stream and back, driven by one table that pairs
 * each stored name with a getter and a setter. Writing walks the table for each column and puts
 * the number of kept properties before them; reading looks each name up in the same table and
 * hands the value to its setter. The stream and file methods wrap that entry in a class name and a
 * closing mark. Writer and reader have to keep the same order and integer sizes, since the stream
 * carries no lengths by which a reader could skip what it does not know.
 */
#include "GridColumnStream.h"

#include "GridEngine.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Reading compares these two names and the two markers exactly, so changing one makes streams
// already stored unreadable.
const QString EntryName = QStringLiteral("Columns");
const QString WrapperClass = QStringLiteral("TColumnsWrapper");
constexpr quint8 ListStart = 0x0E;
constexpr quint8 ListEnd = 0x00;
// A count read from a stream is checked against these limits before its loop starts, so a damaged
// count of, say, 2000000000 is refused before a column is made for it.
constexpr qint32 MaxColumns = 256;
constexpr qint32 MaxProperties = 64;
// Fonts, colours and variants are encoded differently from one stream version to another, so
// saving and loading set the same one. The two entry functions leave the version to whoever made
// the stream.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

// One stored property: its name on each kind of grid (null where that kind
// does not store it), how it is read from a column (nothing: not stored) and
// how a read value is put into one (false: the value is not of its kind).
struct Property
{
    // Bare pointers that are not owned; the string literals given below live as long as the
    // program.
    const char *qalName;
    const char *velName;
    // When this gives nothing the name is left out of the stream, and on reading the new column
    // keeps the value NewColumn gave it.
    std::function<std::optional<QVariant>(const GridColumn &)> get;
    // A false result ends the whole read. The setters below test the value before they assign, so
    // a refused value leaves the column as it was.
    std::function<bool(GridColumn &, const QVariant &)> set;

    const char *name(GridColumnNames names) const { return names == GridColumnNames::Vel ? velName : qalName; }
};

// Compares the exact type and converts nothing: a text "5" or a 64-bit 5 does not count as an int.
template <class T>
bool holds(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<T>();
}

// A whole number within [low, high].
std::optional<int> number(const QVariant &value, int low, int high)
{
    // The type is tested first, so toInt never has to convert. With the range 0 to 2, a stored 2
    // passes and a 3 gives nothing.
    if (!holds<int>(value) || value.toInt() < low || value.toInt() > high)
        return std::nullopt;
    return value.toInt();
}

// Makes the entry for a member stored under its own type. The member pointer is captured by value,
// so the table refers to no particular column, and T must be a type QVariant can stream.
template <class T>
Property plain(const char *qal, const char *vel, T GridColumn::*member)
{
    return {qal, vel,
            [member](const GridColumn &c) -> std::optional<QVariant> { return QVariant::fromValue(c.*member); },
            [member](GridColumn &c, const QVariant &v) {
                // Without this test value<T>() would turn a foreign type into a converted or
                // default value and overwrite the member silently.
                if (!holds<T>(v))
                    return false;
                c.*member = v.value<T>();
                return true;
            }};
}

// The enum travels as an int; the range test before the cast keeps a number outside 0 to 2 from
// becoming an alignment.
Property alignment(const char *qal, const char *vel, TextAlignment GridColumn::*member)
{
    return {qal, vel, [member](const GridColumn &c) -> std::optional<QVariant> { return int(c.*member); },
            [member](GridColumn &c, const QVariant &v) {
                const auto value = number(v, 0, 2);
                if (value)
                    c.*member = TextAlignment(*value);
                return value.has_value();
            }};
}

Property color(const char *qal, const char *vel, std::optional<QColor> GridColumn::*member)
{
    return {qal, vel,
            [member](const GridColumn &c) -> std::optional<QVariant> {
                // An unset colour gives nothing rather than an invalid QColor, which the setter
                // would refuse on the way back.
                return c.*member ? std::optional<QVariant>(QVariant(*(c.*member))) : std::nullopt;
            },
            [member](GridColumn &c, const QVariant &v) {
                if (!holds<QColor>(v) || !v.value<QColor>().isValid())
                    return false;
                c.*member = v.value<QColor>();
                return true;
            }};
}

// Reduces Qt flags to one of three values. The vertical flags are ignored, and whatever has
// neither the right nor the centre flag, zero included, counts as left.
TextAlignment textAlignmentOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return TextAlignment::RightJustify;
    if (alignment & Qt::AlignHCenter)
        return TextAlignment::Center;
    return TextAlignment::LeftJustify;
}

// The way back from textAlignmentOf, with vertical centring put in: a title at AlignRight and
// AlignTop is stored as right and comes back as AlignRight and AlignVCenter.
Qt::Alignment titleAlignmentOf(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::RightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Built once, on the first call. The order here is the order of writing; reading goes by name and
// accepts the properties in any order.
const std::vector<Property> &properties()
{
    static const std::vector<Property> list = {
        {"Title.Alignment", "Title.Alignment",
         [](const GridColumn &c) -> std::optional<QVariant> { return int(textAlignmentOf(c.TitleAlignment)); },
         [](GridColumn &c, const QVariant &v) {
             const auto value = number(v, 0, 2);
             if (value)
                 c.TitleAlignment = titleAlignmentOf(TextAlignment(*value));
             return value.has_value();
         }},
        color("Title.Color", "Title.Color", &GridColumn::TitleColor),
        plain("Title.Caption_a", "Title._Caption_a", &GridColumn::Caption_a),
        plain("Title.Caption_e", "Title._Caption_e", &GridColumn::Caption_e),
        plain("Title.Font_a", "Title._Font_a", &GridColumn::TitleFont_a),
        plain("Title.Font_e", "Title._Font_e", &GridColumn::TitleFont_e),
        {"Width", "Width",
         [](const GridColumn &c) -> std::optional<QVariant> {
             // A width derived from field and title is not stored, so it is derived again from the
             // fonts where the columns are loaded.
             return c.WidthAssigned() ? std::optional<QVariant>(c.Width()) : std::nullopt;
         },
         [](GridColumn &c, const QVariant &v) {
             const auto value = number(v, 0, 1 << 16);
             if (value)
                 c.SetWidth(*value);
             return value.has_value();
         }},
        plain("Visible", "Visible", &GridColumn::Visible),
        // Only object and array fields expand, and the datasets here have none.
        {"Expanded", "Expanded", [](const GridColumn &) -> std::optional<QVariant> { return false; },
         [](GridColumn &, const QVariant &v) { return holds<bool>(v); }},
        alignment(nullptr, "Alignment", &GridColumn::Alignment),
        color("Color", "Color", &GridColumn::Color),
        plain("ReadOnly", "Readonly", &GridColumn::ReadOnly),
        {"ButtonStyle", "ButtonStyle",
         [](const GridColumn &c) -> std::optional<QVariant> { return int(c.ButtonStyle); },
         [](GridColumn &c, const QVariant &v) {
             const auto value = number(v, 0, 2);
             if (value)
                 c.ButtonStyle = TColumnButtonStyle(*value);
             return value.has_value();
         }},
        plain("BiDiField.FieldName_a", "_BiDiField.FieldName_a", &GridColumn::FieldName_a),
        plain("BiDiField.FieldName_e", "_BiDiField.FieldName_e", &GridColumn::FieldName_e),
        alignment("BiDiField.Align_a", "_BiDiField.Align_a", &GridColumn::Align_a),
        alignment("BiDiField.Align_e", "_BiDiField.Align_e", &GridColumn::Align_e),
        plain("BiDiField.Font_a", "_BiDiField.Font_a", &GridColumn::Font_a),
        plain("BiDiField.Font_e", "_BiDiField.Font_e", &GridColumn::Font_e),
        {nullptr, "_BiDiField.Keyboard", [](const GridColumn &c) -> std::optional<QVariant> { return int(c.Keyboard); },
         [](GridColumn &c, const QVariant &v) {
             // A keyboard value above 3 would be written but refused on reading until this bound
             // is raised with it.
             const auto value = number(v, 0, 3);
             if (value)
                 c.Keyboard = TxColumnKeyboard(*value);
             return value.has_value();
         }},
        plain(nullptr, "_AutoSize", &GridColumn::AutoSize),
        plain(nullptr, "_TotalValue", &GridColumn::TotalValue),
    };
    return list;
}

const Property *findProperty(const QString &name, GridColumnNames names)
{
    // The null test comes first because a null Latin-1 string equals an empty one: an empty name
    // in the stream would otherwise match a property this kind does not store. Case counts, as in
    // "ReadOnly" against "Readonly".
    for (const Property &property : properties())
        if (property.name(names) && name == QLatin1String(property.name(names)))
            return &property;
    return nullptr;
}

// Its result is false in every case, so a caller can give the reason and return in one statement;
// `error` may be null.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

void WriteColumnsEntry(QDataStream &out, const GridEngine &grid)
{
    const GridColumnNames names = grid.columnNames();
    out << EntryName << ListStart << qint32(grid.ColumnCount());
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const GridColumn &column = grid.Columns(i);
        // Gathered first because their number goes ahead of them. Of the 22 entries 18 have a
        // qalName; a column on that kind with no assigned width and neither colour set drops three
        // more, and 15 is written.
        std::vector<std::pair<QString, QVariant>> stored;
        for (const Property &property : properties())
            if (property.name(names))
                if (auto value = property.get(column))
                    stored.emplace_back(QLatin1String(property.name(names)), *value);
        out << qint32(stored.size());
        for (const auto &[name, value] : stored)
            out << name << value;
    }
    out << ListEnd;
}

namespace {

// Reads an entry "Columns" into new columns of the grid's kind.
bool readColumns(QDataStream &in, const GridEngine &grid, std::vector<std::unique_ptr<GridColumn>> &columns,
                 QString *error)
{
    const GridColumnNames names = grid.columnNames();
    QString entry;
    quint8 marker = 0xFF;
    qint32 count = -1;
    in >> entry >> marker >> count;
    // The values are looked at only after the status, as a failed read leaves nothing worth
    // comparing.
    if (in.status() != QDataStream::Ok || entry != EntryName || marker != ListStart)
        return fail(error, QStringLiteral("the entry \"Columns\" was expected."));
    if (count < 0 || count > MaxColumns)
        return fail(error, QStringLiteral("%1 columns cannot be shown (at most %2).").arg(count).arg(MaxColumns));
    for (qint32 i = 0; i < count; ++i) {
        // Starts from the grid's defaults, which stay for each property the stream does not name.
        // A name that comes twice is set twice, and the later value stands.
        auto column = grid.NewColumn();
        qint32 stored = -1;
        in >> stored;
        if (in.status() != QDataStream::Ok || stored < 0 || stored > MaxProperties)
            return fail(error, QStringLiteral("column %1 of %2 is damaged.").arg(i).arg(count));
        for (qint32 p = 0; p < stored; ++p) {
            QString name;
            QVariant value;
            in >> name >> value;
            // Tested before the lookup, so a stream cut short is reported as damaged and not as an
            // unknown property.
            if (in.status() != QDataStream::Ok)
                return fail(error, QStringLiteral("column %1 of %2 is damaged.").arg(i).arg(count));
            const Property *property = findProperty(name, names);
            if (!property)
                return fail(error, QStringLiteral("column %1 has an unknown property \"%2\".").arg(i).arg(name));
            if (!property->set(*column, value))
                return fail(error,
                            QStringLiteral("property \"%1\" of column %2 holds a wrong value.").arg(name).arg(i));
        }
        columns.push_back(std::move(column));
    }
    in >> marker;
    // The marker alone would not do: a read past the end can leave zero, and zero is ListEnd.
    if (in.status() != QDataStream::Ok || marker != ListEnd)
        return fail(error, QStringLiteral("the end of the columns was expected."));
    return true;
}

} // namespace

// On success the stream stands just behind the entry's end marker, so the caller can go on reading
// what follows.
bool ReadColumnsEntry(QDataStream &in, GridEngine &grid, QString *error)
{
    std::vector<std::unique_ptr<GridColumn>> columns;
    if (!readColumns(in, grid, columns, error))
        return false;
    grid.ReplaceColumns(std::move(columns));
    return true;
}

bool TColumnsWrapper::SaveToStream(QIODevice &device, QString *error) const
{
    QDataStream out(&device);
    out.setVersion(StreamVersion);
    out << WrapperClass;
    WriteColumnsEntry(out, m_grid);
    out << ListEnd;
    // One test at the end is enough, since QDataStream keeps its first error until it is reset.
    if (out.status() != QDataStream::Ok)
        return fail(error, device.errorString().isEmpty() ? QStringLiteral("the stream could not be written.")
                                                          : device.errorString());
    return true;
}

bool TColumnsWrapper::LoadFromStream(QIODevice &device, QString *error)
{
    QDataStream in(&device);
    in.setVersion(StreamVersion);
    QString className;
    in >> className;
    if (in.status() != QDataStream::Ok || className != WrapperClass)
        return fail(error, QStringLiteral("this is not a stream of grid columns."));
    // ReadColumnsEntry is not used here because it would replace the grid's columns before the
    // closing mark of the stream had been seen.
    std::vector<std::unique_ptr<GridColumn>> columns;
    if (!readColumns(in, m_grid, columns, error))
        return false;
    quint8 end = 0xFF;
    in >> end;
    if (in.status() != QDataStream::Ok || end != ListEnd)
        return fail(error, QStringLiteral("the end of the stream was expected."));
    m_grid.ReplaceColumns(std::move(columns));
    return true;
}

bool TColumnsWrapper::SaveToFile(const QString &fileName, QString *error) const
{
    // QSaveFile writes to a temporary file. Returning before commit discards it, so a failed save
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    if (!SaveToStream(file, error))
        return false;
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

bool TColumnsWrapper::LoadFromFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.exists())
        return fail(error, QStringLiteral("the file %1 does not exist.").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    return LoadFromStream(file, error);
}
