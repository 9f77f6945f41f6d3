// What AsString hands out, for every kind of field (text, memo, number,
// money, flag, dates in both calendars, date and time, float, Null,
// calculated and lookup): the text of the record the fields read, which a
// caller keeps by copying it; a copy kept across a move, an edit, a post,
// records added and the dataset closed keeps the text it was given.
#include "platform/dataset/BooleanField.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DateTimeField.h"
#include "platform/dataset/FloatField.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <gtest/gtest.h>

namespace {

// Two records over a field of each kind; the lookup reads `types`.
struct TwoRecords
{
    TwoRecords()
    {
        types.Add<IntegerField>(QStringLiteral("Type_id"));
        types.Add<StringField>(QStringLiteral("Type_name"), 20);
        types.CreateDataSet();
        for (auto [id, name] : {std::pair{1, "Cash"}, std::pair{2, "Insurance"}}) {
            types.Append();
            types.FieldByName(QStringLiteral("Type_id")).SetAsInteger(id);
            types.FieldByName(QStringLiteral("Type_name")).SetAsString(QString::fromLatin1(name));
            types.Post();
        }

        ds.Add<StringField>(QStringLiteral("Name"), 30);
        ds.Add<MemoField>(QStringLiteral("Notes"));
        ds.Add<IntegerField>(QStringLiteral("No"));
        ds.Add<CurrencyField>(QStringLiteral("Total"));
        ds.Add<BooleanField>(QStringLiteral("Paid"));
        ds.Add<IntegerDateField>(QStringLiteral("Gregorian"));
        ds.Add<IntegerDateField>(QStringLiteral("Hijri"));
        ds.Add<DateTimeField>(QStringLiteral("When"));
        ds.Add<FloatField>(QStringLiteral("Ratio"));
        ds.Add<IntegerField>(QStringLiteral("Type_id"));
        ds.Add<StringField>(QStringLiteral("Label"), 40).SetFieldKind(FieldKind::Calculated);
        ds.Add<CurrencyField>(QStringLiteral("Twice")).SetFieldKind(FieldKind::Calculated);
        ds.Add<StringField>(QStringLiteral("TypeName"), 20)
            .SetLookup(&types, QStringLiteral("Type_id"), QStringLiteral("Type_id"), QStringLiteral("Type_name"));
        ds.OnCalcFields = [](ClientDataSet &d) {
            d.FieldByName(QStringLiteral("Label"))
                .SetAsString(d.FieldByName(QStringLiteral("Name")).AsString() + u'#'
                             + d.FieldByName(QStringLiteral("No")).AsString());
            d.FieldByName(QStringLiteral("Twice"))
                .SetAsCurrency(d.FieldByName(QStringLiteral("Total")).AsCurrency() * 2);
        };
        ds.CreateDataSet();
        // The first record has a value in every field; the second leaves
        // most of them Null.
        ds.Append();
        set("Name", "Salem");
        set("Notes", "first visit");
        set("No", "10");
        set("Total", "100.25");
        set("Paid", "True");
        set("Gregorian", "5/3/2024");
        set("Hijri", "12/9/1445");
        set("When", "2024-03-05 08:30:00");
        set("Ratio", "0.5");
        set("Type_id", "1");
        ds.Post();
        ds.Append();
        set("Paid", "False");
        set("Hijri", "29/12/1445");
        set("Type_id", "2");
        ds.Post();
    }

    Field &field(const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }
    void set(const char *name, const char *text) { field(name).SetAsString(QString::fromUtf8(text)); }

    ClientDataSet types;
    ClientDataSet ds;
};

struct TextCase
{
    const char *field;
    const char *first; // the first record's text
    const char *second; // the second record's
    const char *edit; // the field written in the first record
    const char *typed; // what is written there
    const char *edited; // the text then
};

const TextCase textCases[] = {
    {"Name", "Salem", "", "Name", "Salem Ali", "Salem Ali"},
    {"Notes", "first visit", "", "Notes", "second visit", "second visit"},
    {"No", "10", "", "No", "11", "11"},
    {"Total", "100.25", "", "Total", "7.5", "7.5"},
    {"Paid", "True", "False", "Paid", "False", "False"},
    {"Gregorian", "05/03/2024", "", "Gregorian", "1-1-2025", "01/01/2025"},
    {"Hijri", "12/09/1445", "29/12/1445", "Hijri", "1.1.1446", "01/01/1446"},
    {"When", "05/03/2024 08:30:00", "", "When", "2025-01-01 09:15:00", "01/01/2025 09:15:00"},
    {"Ratio", "0.5", "", "Ratio", "0.25", "0.25"},
    {"Label", "Salem#10", "#", "Name", "Huda", "Huda#10"},
    {"Twice", "200.5", "0", "Total", "7.5", "15"},
    {"TypeName", "Cash", "Insurance", "TypeName", "Insurance", "Insurance"},
};

TEST(FieldTextKept, AKeptTextOutlivesMovesEditsPostsAndTheClose)
{
    for (const TextCase &c : textCases) {
        SCOPED_TRACE(c.field);
        TwoRecords r;
        ClientDataSet &ds = r.ds;
        Field &f = r.field(c.field);
        const QString firstText = QString::fromUtf8(c.first), editedText = QString::fromUtf8(c.edited);
        ds.First();
        EXPECT_EQ(f.IsNull(), firstText.isEmpty());
        const QString first = f.AsString();
        EXPECT_EQ(first, firstText);
        ds.Next();
        EXPECT_EQ(f.AsString(), QString::fromUtf8(c.second));
        EXPECT_EQ(first, firstText);

        ds.First();
        ds.Edit();
        r.set(c.edit, c.typed);
        EXPECT_EQ(f.AsString(), editedText);
        EXPECT_EQ(first, firstText);
        const QString edited = f.AsString();
        ds.Cancel();
        EXPECT_EQ(f.AsString(), firstText);
        EXPECT_EQ(edited, editedText);

        ds.Edit();
        r.set(c.edit, c.typed);
        ds.Post();
        EXPECT_EQ(f.AsString(), editedText);
        EXPECT_EQ(first, firstText);
        // Records added after it move the columns' texts elsewhere.
        for (int i = 0; i < 100; ++i) {
            ds.Append();
            r.set(c.edit, c.typed);
            ds.Post();
        }
        ds.First();
        EXPECT_EQ(f.AsString(), editedText);
        ds.Close();
        EXPECT_EQ(first, firstText);
        EXPECT_EQ(edited, editedText);
    }
}

// Each field's text is its own: the texts of data, calculated and lookup
// fields, held all at once, stay right while the others are read.
TEST(FieldTextKept, TextsOfEveryFieldHeldAtOnce)
{
    TwoRecords r;
    r.ds.First();
    for (int record = 0; record < 2; ++record, r.ds.Next()) {
        SCOPED_TRACE(record);
        std::vector<const QString *> held;
        for (const TextCase &c : textCases)
            held.push_back(&r.field(c.field).AsString());
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(*held[i], QString::fromUtf8(record == 0 ? textCases[i].first : textCases[i].second))
                << textCases[i].field;
    }
}

} // namespace
