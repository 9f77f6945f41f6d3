// The numbered table of bilingual messages that every form carries: each ID
// has an Arabic and an English text, and GetString answers the one of the
// interface language. IDs are unique and the table stays sorted by ID. A
// wrong ID or index is refused with an error box and a silent abort of the
// caller's operation (through CoreNotice), leaving the table as it was.
#pragma once

#include <QDataStream>
#include <QList>
#include <QString>
#include <initializer_list>

struct TxBilingualItem
{
    qint32 ID = 0;
    QString StrArabic;
    QString StrEnglish;

    friend bool operator==(const TxBilingualItem &, const TxBilingualItem &) = default;
};

// What Add does when the ID is already present.
enum TxBiStrReplaceActions {
    RaNothing, // overwrite the existing texts
    RaAbort, // keep the existing item
    RaError, // error box and silent abort
    RaConfirm, // ask; Yes overwrites, No keeps
    RaNewID // add the texts as a new item under an ID no item has
};

class TxBiStrings
{
public:
    TxBiStrings() = default;
    // A table filled as a form's stored table is read: the first of two items
    // with one ID stays.
    TxBiStrings(std::initializer_list<TxBilingualItem> items);

    void Add(qint32 id, const QString &arabic, const QString &english, TxBiStrReplaceActions action = RaNothing);
    // Error "Item (<id>) does not exist." and silent abort when there is none.
    void Delete(qint32 id);
    void Clear();
    // Clears this table and adds every item of the source in order (RaNothing).
    void Assign(const TxBiStrings &source);
    // The item at that position; error and silent abort when out of range.
    TxBilingualItem GetBilingualItem(int index) const;
    int Count() const { return int(m_items.size()); }
    // The text of the interface language; error "The item (<id>) does not
    // exist." and silent abort when no item has the ID.
    QString GetString(qint32 id) const;
    QString GetString(qint32 id, bool arabic) const;
    // Position of the ID, -1 when none.
    int IndexOfID(qint32 id) const;

    // The stored form: a list start, the count, per item the ID and both
    // texts, a list end.
    void WriteItems(QDataStream &out) const;
    // Replaces the table by a stored one (the first of two items with one ID
    // stays). A damaged stream leaves the table unchanged: false and the reason.
    bool ReadItems(QDataStream &in, QString *error = nullptr);

    friend bool operator==(const TxBiStrings &a, const TxBiStrings &b) { return a.m_items == b.m_items; }

private:
    void sortByID();

    QList<TxBilingualItem> m_items;
};
