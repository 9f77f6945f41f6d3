/*
 * Resolves what a report's expressions name while a pass runs: fields at each dataset's current
 * row, variables, built-in names and totals. Row positions live in one list, reached through slots
 * that stay valid because entries are only appended. setRow() moves a position, field() reads at
 * it, and aggregate() moves positions for a while to evaluate its argument over rows already
 * printed. Sources, fields and parsed variables are cached as they are first met, so the context
 * should be complete before expressions are evaluated.
 */
#include "EngineState.h"

#include <utility>

EngineState::EngineState(const ReportTemplate &t, const ReportContext &c, bool final, int total)
    : tmpl(t), ctx(c), finalPass(final), totalPages(total)
{}

bool EngineState::fail(const QString &message)
{
    // The first message wins, so a failure that merely follows from an earlier one cannot hide its
    // cause.
    if (errorText.isEmpty())
        errorText = message;
    return false;
}

const ReportDataSource *EngineState::source(const QString &name) const
{
    for (const auto &[key, src] : ctx.datasets) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return src;
    }
    return nullptr;
}

// The caller passes the name in lower case; another spelling would get a row of its own. A
// position is returned, not a reference, because appending may move the list's storage.
size_t EngineState::rowSlot(const QString &lowerName) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].first == lowerName)
            return i;
    }
    m_rows.emplace_back(lowerName, 0);
    return m_rows.size() - 1;
}

// Names are compared exactly here, so "Items" and "ITEMS" make two entries, but both get the same
// slot from the lower-case name. The reference returned lasts only until another new spelling is
// added.
const EngineState::Spelling &EngineState::spelling(const QString &dataset) const
{
    for (const Spelling &s : m_spellings) {
        if (s.name == dataset)
            return s;
    }
    m_spellings.push_back({dataset, rowSlot(dataset.toLower()), source(dataset)});
    return m_spellings.back();
}

void EngineState::setRow(const QString &dataset, int row, bool notify)
{
    const Spelling &s = spelling(dataset);
    // Stored before anyone is told, so a callback that asks for the current row gets the new one.
    m_rows[s.slot].second = row;
    if (!notify)
        return;
    // A source missing when the spelling was first seen is looked for again. The source hears of
    // the row before the program's callback does.
    if (const ReportDataSource *src = s.source ? s.source : source(dataset))
        src->rowEntered(row);
    if (ctx.onRow)
        ctx.onRow(dataset, row, finalPass);
}

std::optional<ReportValue> EngineState::field(const QString &dataset, const QString &fieldName, QString &error) const
{
    // An expression names its field by the same strings on every row: found
    // by their address, the slot is the one found for them the first time.
    // The slot keeps the strings' data, so another name at the same address
    // never matches.
    // Looked up through the const table: a lookup that changes nothing
    // makes no check for a shared copy.
    auto known = std::as_const(m_slotsByName).find(&fieldName);
    if (known == m_slotsByName.cend() || known->datasetName.constData() != dataset.constData()
        || known->fieldName.constData() != fieldName.constData()) {
        // Found by content here, so expressions that name the same field share one lookup. An
        // unknown dataset is not stored and is searched for again next time.
        auto it = m_fieldSlots.find(std::pair(dataset, fieldName));
        if (it == m_fieldSlots.end()) {
            FieldSlot slot;
            slot.source = source(dataset);
            if (!slot.source) {
                error = QStringLiteral("Unknown dataset \"%1\"").arg(dataset);
                return std::nullopt;
            }
            slot.index = slot.source->fieldIndex(fieldName);
            slot.rowSlot = spelling(dataset).slot;
            it = m_fieldSlots.insert(std::pair(dataset, fieldName), slot);
        }
        FieldSlot slot = *it;
        slot.datasetName = dataset;
        slot.fieldName = fieldName;
        known = m_slotsByName.insert(&fieldName, slot);
    }
    // A missing field stays cached with its negative index, so each later read reports the error
    // without a new search.
    if (known->index < 0) {
        error = QStringLiteral("Unknown field %1.\"%2\"").arg(dataset, fieldName);
        return std::nullopt;
    }
    return known->source->value(m_rows[known->rowSlot].second, known->index);
}

// When no variable has the name, the result is nullopt with `error` untouched; name() tells this
// from a failed variable by `error` being empty. The caller must therefore pass `error` in empty.
std::optional<ReportValue> EngineState::variable(const QString &name, QString &error) const
{
    auto cached = m_variables.find(name.toLower());
    if (cached == m_variables.end()) {
        const QString *source = nullptr;
        // Walked from the back, so the last definition of a name wins. The template's variables
        // are searched only when the context has none by that name.
        for (auto it = ctx.variables.rbegin(); it != ctx.variables.rend() && !source; ++it) {
            if (it->first.compare(name, Qt::CaseInsensitive) == 0)
                source = &it->second;
        }
        for (auto it = tmpl.variables.rbegin(); it != tmpl.variables.rend() && !source; ++it) {
            if (it->first.compare(name, Qt::CaseInsensitive) == 0)
                source = &it->second;
        }
        if (!source)
            return std::nullopt;
        QString e;
        auto expr = ReportExpression::parse(*source, e);
        if (!expr) {
            error = QStringLiteral("Variable %1: %2").arg(name, e);
            return std::nullopt;
        }
        cached = m_variables.insert(name.toLower(), expr);
    }
    // Stops a variable that leads back to itself: 33 nested evaluations pass and the next one
    // fails.
    if (m_depth > 32) {
        error = QStringLiteral("Variable %1 refers to itself").arg(name);
        return std::nullopt;
    }
    ++m_depth;
    // Evaluating may add other variables to the hash, so `cached` must not be used after this
    // call.
    auto v = (*cached)->evaluate(*this, error);
    --m_depth;
    // A message that already starts with "Variable" comes from an inner variable and is kept, so
    // prefixes do not pile up.
    if (!v && !error.startsWith(QLatin1String("Variable")))
        error = QStringLiteral("Variable %1: %2").arg(name, error);
    return v;
}

std::optional<ReportValue> EngineState::name(const QString &name, QString &error) const
{
    auto is = [&](const char *builtin) { return name.compare(QLatin1String(builtin), Qt::CaseInsensitive) == 0; };
    // Variables come first, so one called Page hides the built-in name; the program's callback is
    // asked last.
    if (auto v = variable(name, error))
        return v;
    if (!error.isEmpty())
        return std::nullopt;
    if (is("Page"))
        return ReportValue(qint64(pageNumber));
    if (is("TotalPages"))
        return ReportValue(qint64(totalPages));
    if (is("Line")) {
        if (emitted.empty())
            return ReportValue(qint64(0));
        const auto &last = emitted.back();
        // Counts from 1, by detail row if there is one: (4, -1) gives 5 and (4, 2) gives 3.
        return ReportValue(qint64((last.second >= 0 ? last.second : last.first) + 1));
    }
    if (is("Date"))
        return ReportValue(ctx.now.date());
    if (is("Time"))
        return ReportValue(ctx.now.time().toString(QStringLiteral("hh:mm")));
    if (ctx.getValue) {
        if (auto v = ctx.getValue(name, finalPass))
            return v;
    }
    error = QStringLiteral("Unknown name \"%1\"").arg(name);
    return std::nullopt;
}

std::optional<ReportValue> EngineState::aggregate(bool isSum, const RowValue &argument, QString &error) const
{
    if (!isSum)
        return ReportValue(qint64(emitted.size() - std::min(aggregateFrom, emitted.size())));
    const QString detailName = tmpl.detailData ? tmpl.detailData->dataset.toLower() : QString();
    const size_t master = rowSlot(tmpl.masterData ? tmpl.masterData->dataset.toLower() : QString());
    const size_t detail = rowSlot(detailName);
    const int savedMaster = m_rows[master].second;
    const int savedDetail = m_rows[detail].second;
    ReportValue total(qint64(0));
    std::optional<ReportValue> result = total;
    for (size_t i = aggregateFrom; i < emitted.size() && result; ++i) {
        m_rows[master].second = emitted[i].first;
        if (emitted[i].second >= 0)
            m_rows[detail].second = emitted[i].second;
        auto v = argument(*this, error);
        // A null counts as 0, so 5, null and 7 add up to 12. An error empties the result, which
        // ends the loop but still lets the rows below be put back.
        result = v ? ReportValue::add(*result, v->isNull() ? ReportValue(qint64(0)) : *v, error) : std::nullopt;
    }
    m_rows[master].second = savedMaster;
    if (!detailName.isEmpty())
        m_rows[detail].second = savedDetail;
    return result;
}
