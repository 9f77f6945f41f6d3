// The numbered text holder a form or data module carries: each number has an
// Arabic and an English text, and screens keep their SQL statements in it
// (fetched by number with GetStrE, markers "@1".."@4" replaced by the caller).
// The table is stored with the form (WriteItems/ReadItems) and can be written
// to and read from a text file in the Windows-1256 code page with CR LF line
// ends: the item count, then per item its number, the lines of the Arabic
// text, "{$END$}", the lines of the English text, "{$END$}". With Encrypt the
// texts are stored in Base64. Failures are shown through the Qal error box
// (CoreNotice); the lookups then abort the caller's operation silently.
#pragma once

#include <QDataStream>
#include <QList>
#include <QObject>
#include <QString>
#include <initializer_list>

struct MsgHolderItemRec
{
    qint32 Item_id = 0;
    QString Name_a;
    QString Name_e;

    friend bool operator==(const MsgHolderItemRec &, const MsgHolderItemRec &) = default;
};

class TqalMsgHolder : public QObject
{
    Q_OBJECT

public:
    explicit TqalMsgHolder(QObject *owner = nullptr);

    // The holder's name is its object name; its owner's name is the parent's.
    QString Name() const { return objectName(); }
    int Count() const { return int(m_items.size()); }
    bool Encrypt() const { return m_encrypt; }
    void SetEncrypt(bool encrypt) { m_encrypt = encrypt; }

    // Appends a new number; for a number already present asks "Item number <id>
    // already exists. Do you want to replace ?" (default No): Yes overwrites its
    // texts, No keeps the table.
    void Add(qint32 id, const QString &strA, const QString &strE);
    // Clears this table and adds every item of the source in its order; nothing for nullptr.
    void Assign(const TqalMsgHolder *source);
    void Clear();
    // Removes the item of that number; nothing when none has it.
    void Delete(qint32 id);
    // Removes the item at that position; nothing outside 0..Count()-1.
    void DeleteAt(int index);
    // Position of the number, -1 when none.
    int GetIndex(qint32 id) const;
    // A copy of the item at that position; error and silent abort when out of range.
    MsgHolderItemRec GetItemRec(int index) const;
    // The texts of a number; error naming form and holder and silent abort when missing.
    QString GetStrA(qint32 id) const;
    QString GetStrE(qint32 id) const;
    // Overwrites the item at that position; error and silent abort when out of range.
    void Replace(int index, const MsgHolderItemRec &item);

    // A table designed in code, read as a stored table is: each item added
    // (duplicates ask), then sorted by number.
    void SetItems(std::initializer_list<MsgHolderItemRec> items);
    // The stored form: list start, count, per item number and both texts (in
    // Base64 with Encrypt), list end.
    void WriteItems(QDataStream &out) const;
    // Replaces the table by a stored one and sorts it; a damaged stream leaves
    // the table unchanged (false, reason in `error`).
    bool ReadItems(QDataStream &in, QString *error = nullptr);

    // Writes the text file (an empty table gives an empty file). Nothing is
    // written when a text cannot be stored (a character outside the code page,
    // a line "{$END$}"); the error box says why and the answer is false.
    bool SaveToFile(const QString &fileName) const;
    // Reads the text file into the table (not sorted afterwards). A missing
    // file: error box and silent abort. A damaged file: error box, the items
    // read so far stay, false.
    bool LoadFromFile(const QString &fileName);

private:
    [[noreturn]] void abortWith(const QString &operation, const QString &message) const;
    void showError(const QString &operation, const QString &message) const;
    void sortByNumber();

    QList<MsgHolderItemRec> m_items;
    bool m_encrypt = false;
};
