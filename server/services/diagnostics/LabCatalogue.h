// The laboratory catalogue on the server: laboratories, their tests and the
// tests' items, each saved or deleted in one transaction with the
// catalogue's checks (domain/diagnostics/CatalogueChecks) read against the
// database inside it. A new row, or one typed as 0, takes the next number of
// its table there, so two workstations never take the same one; an item
// takes its display order the same way. Names are saved in English in both
// name columns.
#pragma once

#include "server/services/diagnostics/DiagnosticsOperation.h"

#include "domain/diagnostics/CatalogueChecks.h"

class LabCatalogue : public DiagnosticsOperation
{
public:
    using DiagnosticsOperation::DiagnosticsOperation;

    diagnostics::DiagnosticsAnswer SaveLab(const diagnostics::LabSaveRequest &request);
    diagnostics::DiagnosticsAnswer DeleteLab(int labId);
    diagnostics::DiagnosticsAnswer SaveTest(const diagnostics::TestSaveRequest &request);
    diagnostics::DiagnosticsAnswer DeleteTest(int labId, int testId);
    // The answer's order is the display order the item was saved with.
    diagnostics::DiagnosticsAnswer SaveItem(const diagnostics::ItemSaveRequest &request);
    diagnostics::DiagnosticsAnswer DeleteItem(int labId, int testId, int itemId);
    // Deletes every item of the test unless an analysis uses one of them.
    diagnostics::DiagnosticsAnswer DeleteAllItems(int labId, int testId);
};
