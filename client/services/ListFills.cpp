// The list fills over the open routine.
#include "client/services/ListFills.h"

#include "client/core/CommonClient.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/core/VelLanguage.h"

namespace {

// Fills drop-down lists from the rows of an SQL text. readRows collects the codes and both names,
// itemTexts makes the shown texts from them, and the public functions hand texts and codes to the
// control. Text i belongs to code i throughout, so the lists must keep the same length and order.
const char ProviderName[] = "ProvNameQ12sd";

// The three lists run in parallel: one index is the same row in each.
struct ListRows
{
    QStringList codes;
    QStringList namesE;
    QStringList namesA;
};

ListRows readRows(const QString &sql, const QString &codeField, const QString &nameFieldE, const QString &nameFieldA)
{
    ListRows rows;
    ClientDataSet ds;
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, QString::fromLatin1(ProviderName), sql);
    // After a failed open the lists stay empty, and the fill goes on to leave an empty control.
    if (!ds.Active())
        return rows;
    const Field &code = ds.FieldByName(codeField);
    const Field &nameE = ds.FieldByName(nameFieldE);
    const Field &nameA = ds.FieldByName(nameFieldA);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        rows.codes << code.AsString();
        rows.namesE << nameE.AsString();
        rows.namesA << nameA.AsString();
    }
    return rows;
}

// `names` must be one of the name lists of `rows`, since it is indexed up to the number of codes.
// Code 5 with the name Lab gives "5: Lab", or "Lab" without the code.
QStringList itemTexts(const ListRows &rows, const QStringList &names, bool showCode)
{
    QStringList items;
    for (qsizetype i = 0; i < rows.codes.size(); ++i)
        items << (showCode ? rows.codes[i] + QStringLiteral(": ") : QString()) + names[i];
    return items;
}

void fillDropList(TveldbFixedDropList &list, const ListRows &rows, bool addEmpty, bool showCode)
{
    QStringList values = rows.codes;
    QStringList itemsE = itemTexts(rows, rows.namesE, showCode);
    QStringList itemsA = itemTexts(rows, rows.namesA, showCode);
    // The empty item goes to the front of all three lists together; added to one alone it would
    // shift the codes against their texts.
    if (addEmpty) {
        values.prepend(QStringLiteral("0"));
        itemsE.prepend(QString());
        itemsA.prepend(QString());
    }
    list.Clear();
    list.setValues(values);
    list.setItems_e(itemsE);
    list.setItems_a(itemsA);
    // Comes last, once the new values are in place, to leave the list without a selection.
    list.setData(QStringLiteral("-1"));
}

} // namespace

void FillComboFromProvider(TqalLookupCombo &combo, const QString &sql, const QString &codeField,
                           const QString &nameFieldE, const QString &nameFieldA)
{
    combo.Clear();
    const ListRows rows = readRows(sql, codeField, nameFieldE, nameFieldA);
    // Only one language is loaded here, chosen at the time of the fill, so a later switch of
    // language needs a new fill.
    combo.addItems(itemTexts(rows, Vel::AppRightToLeft() ? rows.namesA : rows.namesE, true));
    combo.setValues(rows.codes);
    combo.setData(QStringLiteral("-1"));
}

void FillDropListFromProvider(TveldbFixedDropList &list, const QString &sql, const QString &codeField,
                              const QString &nameFieldE, const QString &nameFieldA)
{
    fillDropList(list, readRows(sql, codeField, nameFieldE, nameFieldA), false, true);
}

void FillDropListFromProviderEx(TveldbFixedDropList &list, const QString &sql, const QString &codeField, bool addEmpty,
                                bool showCode, const QString &nameFieldE, const QString &nameFieldA)
{
    fillDropList(list, readRows(sql, codeField, nameFieldE, nameFieldA), addEmpty, showCode);
}
