// The numbered text holder; see TqalMsgHolder.h.
#include "TqalMsgHolder.h"

#include "platform/base/CodePage1256.h"
#include "toolkit/core/CoreNotice.h"
#include "toolkit/core/QalUtils.h"
#include "toolkit/core/TextResult.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace {

// Keeps a list of numbered items with two texts each, and moves it to and from a data stream or a
// Windows-1256 text file. Loading, copying and streaming all go through Add, which settles
// duplicate numbers by asking the user. With m_encrypt set, both storage forms hold the texts in
// Base64, so the flag must be the same when reading as it was when writing. SetItems and ReadItems
// sort by number; the other ways of filling the list keep the order of arrival.
constexpr quint8 ListStart = 14;
constexpr quint8 ListEnd = 0;
const QString EndMark = QStringLiteral("{$END$}");
const QString CrLf = QStringLiteral("\r\n");

// Splits at CR LF, a lone CR or a lone LF; a last line end makes no empty line.
QStringList splitLines(const QString &text)
{
    QString unified = text;
    // CR LF has to go first; otherwise its CR would become a second line end and each break would
    // add an empty line.
    unified.replace(CrLf, QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    // An empty text splits into one empty line, which is dropped here too, so an empty file gives
    // no lines at all.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Reads the file's lines one by one.
class LineReader
{
public:
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}
    bool atEnd() const { return m_at >= m_lines.size(); }
    std::optional<QString> next()
    {
        if (atEnd())
            return std::nullopt;
        return m_lines[m_at++];
    }
    // The lines up to the line "{$END$}", joined with CR LF.
    std::optional<QString> textBlock()
    {
        QStringList block;
        while (auto line = next()) {
            // The whole line must equal the mark. A mark straight away gives an empty text, while
            // running out of lines gives nullopt.
            if (*line == EndMark)
                return block.join(CrLf);
            block << *line;
        }
        return std::nullopt;
    }
    // The count of lines consumed, which is also the 1-based number of the line last read, as
    // error messages need it.
    qsizetype lineNumber() const { return m_at; }

private:
    QStringList m_lines;
    qsizetype m_at = 0;
};

// Answers nullopt for a bad number, so that item number 0 stays distinct from unreadable text.
std::optional<qint32> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

TqalMsgHolder::TqalMsgHolder(QObject *owner) : QObject(owner) {}

void TqalMsgHolder::Add(qint32 id, const QString &strA, const QString &strE)
{
    const int index = GetIndex(id);
    if (index < 0) {
        m_items.append({id, strA, strE});
        return;
    }
    const QString question = QStringLiteral("Item number ") + QString::number(id)
                             + QStringLiteral(" already exists. Do you want to replace ?");
    // Without consent the existing item keeps both its texts.
    if (!CoreNotice::ask(question, false, CoreNotice::Style::Qal))
        return;
    m_items[index].Name_a = strA;
    m_items[index].Name_e = strE;
}

void TqalMsgHolder::Assign(const TqalMsgHolder *source)
{
    // Assigning a holder to itself would clear the items before they could be copied. A null
    // source leaves the list as it is.
    if (!source || source == this)
        return;
    Clear();
    // Only the items are taken over; m_encrypt keeps this holder's own setting.
    for (const MsgHolderItemRec &item : source->m_items)
        Add(item.Item_id, item.Name_a, item.Name_e);
}

void TqalMsgHolder::Clear()
{
    m_items.clear();
}

void TqalMsgHolder::Delete(qint32 id)
{
    // An unknown number gives index -1, which DeleteAt ignores.
    DeleteAt(GetIndex(id));
}

void TqalMsgHolder::DeleteAt(int index)
{
    if (index >= 0 && index < Count())
        m_items.removeAt(index);
}

int TqalMsgHolder::GetIndex(qint32 id) const
{
    // The list need not be sorted, hence the full search. The first match wins, which matters
    // because Replace can give two items the same number.
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].Item_id == id)
            return i;
    return -1;
}

MsgHolderItemRec TqalMsgHolder::GetItemRec(int index) const
{
    // The access below relies on abortWith not returning.
    if (index < 0 || index >= Count())
        abortWith(QStringLiteral(".GetItemRec"), QStringLiteral("Index (%1) out of range.").arg(index));
    return m_items[index];
}

QString TqalMsgHolder::GetStrA(qint32 id) const
{
    const int index = GetIndex(id);
    if (index < 0) {
        // A holder without a parent leaves this part empty, so the message begins with the dot.
        const QString owner = parent() ? parent()->objectName() : QString();
        CoreNotice::errorAbort(owner + u'.' + Name() + QStringLiteral(".GetStrA") + CrLf
                                   + QStringLiteral("Item ID (%1) not found.").arg(id),
                               CoreNotice::Style::Qal);
    }
    return m_items[index].Name_a;
}

QString TqalMsgHolder::GetStrE(qint32 id) const
{
    const int index = GetIndex(id);
    if (index < 0) {
        const QString owner = parent() ? parent()->objectName() : QString();
        CoreNotice::errorAbort(owner + u'.' + Name() + QStringLiteral(".GetStrE") + CrLf
                                   + QStringLiteral("Item ID (%1) not found.").arg(id),
                               CoreNotice::Style::Qal);
    }
    return m_items[index].Name_e;
}

void TqalMsgHolder::Replace(int index, const MsgHolderItemRec &item)
{
    if (index < 0 || index >= Count())
        abortWith(QStringLiteral(".Replace"), QStringLiteral("Index (%1) out of range.").arg(index));
    // The number is overwritten along with the texts, with no check for duplicates and no new
    // sorting.
    m_items[index] = item;
}

void TqalMsgHolder::SetItems(std::initializer_list<MsgHolderItemRec> items)
{
    Clear();
    // A number repeated in the list raises Add's question, like any other duplicate.
    for (const MsgHolderItemRec &item : items)
        Add(item.Item_id, item.Name_a, item.Name_e);
    sortByNumber();
}

void TqalMsgHolder::WriteItems(QDataStream &out) const
{
    auto stored = [this](const QString &text) { return m_encrypt ? Qal::Base64Encode(text).text : text; };
    // The layout is start marker, 32-bit count, then number and two texts for each item, then end
    // marker. ReadItems expects just this order; an empty holder takes six bytes.
    out << ListStart << qint32(m_items.size());
    for (const MsgHolderItemRec &item : m_items)
        out << item.Item_id << stored(item.Name_a) << stored(item.Name_e);
    out << ListEnd;
}

bool TqalMsgHolder::ReadItems(QDataStream &in, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = Name() + QStringLiteral(".Items: ") + why;
        return false;
    };
    quint8 marker = 0;
    qint32 count = 0;
    in >> marker >> count;
    if (in.status() != QDataStream::Ok || marker != ListStart || count < 0)
        return fail(QStringLiteral("a list was expected."));
    // Items are gathered here first, so a damaged stream leaves the holder's present items
    // untouched.
    QList<MsgHolderItemRec> read;
    for (qint32 i = 0; i < count; ++i) {
        MsgHolderItemRec item;
        in >> item.Item_id >> item.Name_a >> item.Name_e;
        // Tested per item, so a count larger than the data stops at the first missing item; i is
        // then the number read in full.
        if (in.status() != QDataStream::Ok)
            return fail(QStringLiteral("the list ends after %1 of %2 items.").arg(i).arg(count));
        if (m_encrypt) {
            const TextResult a = Qal::Base64Decode(item.Name_a);
            const TextResult e = Qal::Base64Decode(item.Name_e);
            if (!a || !e)
                return fail(a ? e.error : a.error);
            item.Name_a = a.text;
            item.Name_e = e.text;
        }
        read << item;
    }
    in >> marker;
    if (in.status() != QDataStream::Ok || marker != ListEnd)
        return fail(QStringLiteral("the end of the list was expected."));
    Clear();
    for (const MsgHolderItemRec &item : std::as_const(read))
        Add(item.Item_id, item.Name_a, item.Name_e);
    sortByNumber();
    return true;
}

bool TqalMsgHolder::SaveToFile(const QString &fileName) const
{
    QString text;
    // An empty holder writes an empty file without a count line, which LoadFromFile accepts as no
    // items.
    if (!m_items.isEmpty())
        text += QString::number(m_items.size()) + CrLf;
    for (const MsgHolderItemRec &item : m_items) {
        text += QString::number(item.Item_id) + CrLf;
        for (const QString *part : {&item.Name_a, &item.Name_e}) {
            QString stored = *part;
            if (m_encrypt) {
                const TextResult encoded = Qal::Base64Encode(*part);
                if (!encoded) {
                    showError(QStringLiteral(".SaveToFile"),
                              QStringLiteral("Item %1: %2").arg(item.Item_id).arg(encoded.error));
                    return false;
                }
                stored = encoded.text;
            } else if (splitLines(stored).contains(EndMark)) {
                // Such a line would end the text early on loading. Encoded texts need no test,
                // since Base64 uses neither braces nor the dollar sign.
                showError(QStringLiteral(".SaveToFile"),
                          QStringLiteral("Item %1: a text holds the line %2.").arg(item.Item_id).arg(EndMark));
                return false;
            }
            text += stored + CrLf + EndMark + CrLf;
        }
    }
    // The whole text is encoded before the file is opened, so an unsupported character leaves an
    // existing file as it was.
    const auto bytes = CodePage1256::encode(text);
    if (!bytes) {
        showError(QStringLiteral(".SaveToFile"),
                  QStringLiteral("A text holds a character that the Arabic (Windows-1256) code page lacks."));
        return false;
    }
    QSaveFile file(fileName);
    // QSaveFile replaces the target only at commit, which is reached only after a complete write;
    // on failure the old file remains.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        showError(QStringLiteral(".SaveToFile"), file.errorString());
        return false;
    }
    return true;
}

bool TqalMsgHolder::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // A missing file aborts, while one that cannot be opened is reported and gives false. Both
    // happen before Clear, so the items survive.
    if (!file.exists())
        abortWith(QStringLiteral(".LoadFromFile"), QStringLiteral("File not found."));
    if (!file.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral(".LoadFromFile"), file.errorString());
        return false;
    }
    // Unlike ReadItems, this clears before parsing: when damage is found further down, the holder
    // keeps just the items added up to that point.
    Clear();
    LineReader reader(splitLines(CodePage1256::decode(file.readAll())));
    auto damaged = [&](const QString &what) {
        showError(QStringLiteral(".LoadFromFile"), QStringLiteral("Line %1: %2").arg(reader.lineNumber()).arg(what));
        return false;
    };
    if (reader.atEnd())
        return true;
    const auto count = wholeNumber(*reader.next());
    if (!count || *count < 0)
        return damaged(QStringLiteral("the item count is not a number."));
    // The count line governs the loop; lines after the last counted item are not read.
    for (qint32 i = 0; i < *count; ++i) {
        const auto number = reader.next();
        const auto id = number ? wholeNumber(*number) : std::nullopt;
        if (!id)
            return damaged(QStringLiteral("an item number was expected."));
        auto strA = reader.textBlock();
        // The second text is read only if the first was closed, because the reader is otherwise
        // already at the end.
        auto strE = strA ? reader.textBlock() : std::nullopt;
        if (!strA || !strE)
            return damaged(QStringLiteral("the text has no closing %1.").arg(EndMark));
        if (m_encrypt) {
            const TextResult a = Qal::Base64Decode(*strA);
            const TextResult e = Qal::Base64Decode(*strE);
            if (!a || !e)
                return damaged(a ? e.error : a.error);
            strA = a.text;
            strE = e.text;
        }
        // Items stay in file order, as no sorting follows.
        Add(*id, *strA, *strE);
    }
    return true;
}

void TqalMsgHolder::abortWith(const QString &operation, const QString &message) const
{
    CoreNotice::errorAbort(Name() + operation + CrLf + message, CoreNotice::Style::Qal);
}

void TqalMsgHolder::showError(const QString &operation, const QString &message) const
{
    // Returns to the caller, which then reports failure by its result; abortWith is for cases
    // where the caller cannot go on.
    CoreNotice::error(Name() + operation + CrLf + message, CoreNotice::Style::Qal);
}

void TqalMsgHolder::sortByNumber()
{
    // A stable sort keeps items with equal numbers in their order, so GetIndex still finds the
    // same one first.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const MsgHolderItemRec &a, const MsgHolderItemRec &b) { return a.Item_id < b.Item_id; });
}
