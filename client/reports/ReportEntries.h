// The entry procedures the report browser runs, registered by the report
// units under their browser keys ("PrintRep436", "VAT_Report") while the
// program starts. Keys are compared without regard to case, so "printRep450"
// and "PrintRep450" are one key; the first registration of a key wins. The
// browser shows a report's node only when its key is registered, so a report
// unit added later brings its node with it.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class TvelTabSheet;

enum class ReportEntryKind {
    Dialog, // gets a new page of the browser and shows its dialog there
    AtOnce, // prints at once without a page
    AtOnceOnPage, // prints at once; a new page owns its short-lived report form
};

// The page is nullptr for AtOnce entries.
using ReportEntryProc = std::function<void(TvelTabSheet *page)>;

struct ReportEntry
{
    QString key;
    ReportEntryKind kind;
    ReportEntryProc proc;
};

void RegisterReportEntry(const QString &key, ReportEntryKind kind, ReportEntryProc proc);
// The screen key whose Open right a browser key's report asks for:
// "PrintRep415" (any case) is "Rep_415", "VAT_Report" "Rep_VAT_TAX"; the
// designers ask for none (empty).
QString ReportEntryScreenKey(const QString &key);
// The entry of the key, compared without regard to case; nullptr when none.
const ReportEntry *FindReportEntry(const QString &key);

// A registry of its own for a stretch of code (a test): while the scope
// lives the registry starts empty; when it goes it is again what it was.
class ReportEntryScope
{
public:
    ReportEntryScope();
    ~ReportEntryScope();
    ReportEntryScope(const ReportEntryScope &) = delete;
    ReportEntryScope &operator=(const ReportEntryScope &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};
