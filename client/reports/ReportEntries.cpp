// The entry procedures the report browser runs.
#include "client/reports/ReportEntries.h"

#include <vector>

namespace {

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
    m_saved->entries.swap(entries());
}

ReportEntryScope::~ReportEntryScope()
{
    entries().swap(m_saved->entries);
}
