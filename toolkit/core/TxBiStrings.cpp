// The bilingual message table; see TxBiStrings.h.
#include "TxBiStrings.h"

#include "CoreNotice.h"
#include "VelLanguage.h"

#include <algorithm>

namespace {

// Keeps a list of two-language messages, one item per ID and sorted by ID, and moves it to and
// from a data stream. The constructor, Assign and ReadItems fill a table through Add, which
// decides what a duplicate ID does and sorts after an append. Lookups by ID go through IndexOfID,
// and a missing ID or a bad index ends in refuse. ReadItems expects exactly what WriteItems puts
// out: start marker, count, items, end marker.
constexpr quint8 ListStart = 14;
constexpr quint8 ListEnd = 0;

// Must not return: Delete, GetString and GetBilingualItem use the index right after their check.
[[noreturn]] void refuse(const QString &text)
{
    CoreNotice::errorAbort(text, CoreNotice::Style::Vel);
}

} // namespace

TxBiStrings::TxBiStrings(std::initializer_list<TxBilingualItem> items)
{
    for (const TxBilingualItem &item : items)
        Add(item.ID, item.StrArabic, item.StrEnglish, RaAbort);
}

void TxBiStrings::Add(qint32 id, const QString &arabic, const QString &english, TxBiStrReplaceActions action)
{
    int index = IndexOfID(id);
    if (index >= 0) {
        switch (action) {
        // Leaves the switch with index still set, so the texts are overwritten in place below.
        case RaNothing:
            break;
        case RaAbort:
            return;
        case RaError:
            refuse(QStringLiteral("TxBiStrings.Add\r\nItem ID already exists."));
        case RaConfirm:
            if (!CoreNotice::ask(QStringLiteral("TxBiStrings.Add\r\nItem ID already exists. Do you want to replace "
                                                "existing item?"),
                                 false, CoreNotice::Style::Vel))
                return;
            break;
        // Takes one more than the highest ID, and at least 1: IDs 3 and 7 give 8. Resetting index
        // sends the item to the append branch.
        case RaNewID: {
            qint32 newId = 1;
            for (const TxBilingualItem &item : std::as_const(m_items))
                if (item.ID >= newId)
                    newId = item.ID + 1;
            id = newId;
            index = -1;
            break;
        }
        }
    }
    if (index < 0) {
        m_items.append({id, arabic, english});
        sortByID();
    } else {
        // The ID is the same as before, so the order holds and no sort is needed.
        m_items[index] = {id, arabic, english};
    }
}

void TxBiStrings::Delete(qint32 id)
{
    const int index = IndexOfID(id);
    if (index < 0)
        refuse(QStringLiteral("Item (@) does not exist.").replace(u'@', QString::number(id)));
    m_items.removeAt(index);
}

void TxBiStrings::Clear()
{
    m_items.clear();
}

void TxBiStrings::Assign(const TxBiStrings &source)
{
    // Without this test Clear would empty the source before the loop reads it.
    if (&source == this)
        return;
    Clear();
    for (const TxBilingualItem &item : source.m_items)
        Add(item.ID, item.StrArabic, item.StrEnglish, RaNothing);
}

TxBilingualItem TxBiStrings::GetBilingualItem(int index) const
{
    if (index < 0 || index >= Count())
        refuse(QStringLiteral("TxBiStrings.GetBilingualItem: item index out of range."));
    return m_items[index];
}

QString TxBiStrings::GetString(qint32 id) const
{
    return GetString(id, Vel::AppRightToLeft());
}

QString TxBiStrings::GetString(qint32 id, bool arabic) const
{
    const int index = IndexOfID(id);
    if (index < 0)
        refuse(QStringLiteral("The item (") + QString::number(id) + QStringLiteral(") does not exist."));
    return arabic ? m_items[index].StrArabic : m_items[index].StrEnglish;
}

int TxBiStrings::IndexOfID(qint32 id) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].ID == id)
            return i;
    return -1;
}

void TxBiStrings::WriteItems(QDataStream &out) const
{
    out << ListStart << qint32(m_items.size());
    for (const TxBilingualItem &item : m_items)
        out << item.ID << item.StrArabic << item.StrEnglish;
    out << ListEnd;
}

bool TxBiStrings::ReadItems(QDataStream &in, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("TxBiStrings.Items: ") + why;
        return false;
    };
    quint8 marker = 0;
    qint32 count = 0;
    in >> marker >> count;
    if (in.status() != QDataStream::Ok || marker != ListStart || count < 0)
        return fail(QStringLiteral("a list was expected."));
    // Items are gathered in a separate table and moved over only after the end marker has been
    // checked, so each failure return leaves m_items untouched.
    TxBiStrings read;
    for (qint32 i = 0; i < count; ++i) {
        TxBilingualItem item;
        in >> item.ID >> item.StrArabic >> item.StrEnglish;
        if (in.status() != QDataStream::Ok)
            return fail(QStringLiteral("the list ends after %1 of %2 items.").arg(i).arg(count));
        // Repeated IDs are dropped here, so the table can end up with fewer items than the stored
        // count.
        read.Add(item.ID, item.StrArabic, item.StrEnglish, RaAbort);
    }
    in >> marker;
    if (in.status() != QDataStream::Ok || marker != ListEnd)
        return fail(QStringLiteral("the end of the list was expected."));
    m_items = std::move(read.m_items);
    return true;
}

void TxBiStrings::sortByID()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TxBilingualItem &a, const TxBilingualItem &b) { return a.ID < b.ID; });
}
