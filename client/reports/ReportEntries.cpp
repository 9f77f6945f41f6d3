// The entry procedures the report browser runs.
#include "client/reports/ReportEntries.h"

#include <vector>

namespace {

// Keeps a single program-wide list that registration appends to and lookup scans from the front,
// while a scope object swaps the list out and back in. Lookups return pointers into the vector, so
// a pointer must not be kept across a later registration, which may move the entries.
std::vector<ReportEntry> &entries()
{
    static std::vector<ReportEntry> list;
    return list;
}

} // namespace

void RegisterReportEntry(const QString &key, ReportEntryKind kind, ReportEntryProc proc)
{
    if (FindReportEntry(key))
        return;
    entries().push_back({key, kind, std::move(proc)});
}

QString ReportEntryScreenKey(const QString &key)
{
    static const QString print = QStringLiteral("PrintRep");
    if (key.startsWith(print, Qt::CaseInsensitive))
        return QStringLiteral("Rep_") + key.mid(print.size());
    if (key.compare(QLatin1String("VAT_Report"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Rep_VAT_TAX");
    return QString();
}

const ReportEntry *FindReportEntry(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    for (const ReportEntry &e : entries()) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

struct ReportEntryScope::Saved
{
    std::vector<ReportEntry> entries;
};

ReportEntryScope::ReportEntryScope() : m_saved(std::make_unique<Saved>())
{
    // The saved list is still empty here, so one swap both stores the registered entries and
    // clears the registry. Nested scopes must end in reverse order of their start.
    m_saved->entries.swap(entries());
}

ReportEntryScope::~ReportEntryScope()
{
    entries().swap(m_saved->entries);
}
