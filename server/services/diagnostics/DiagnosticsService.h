// TDiagnosticsService: the session class of the laboratory and radiology
// saves: the laboratory catalogue (LabCatalogue), the X-ray and ultrasound
// reports (RadiologyReports), and the laboratory analyses (LabAnalyses). Each method asks the rights the user logged in
// with for the screen whose action it is (a new row needs Add, a saved one
// Edit, a delete or a void Delete), then runs its operation as one
// transaction. Every method answers a DiagnosticsAnswer as JSON text: the
// number saved under, or the refusal's code, or Failure with the database's
// reason (also written to the log as "<method>:<reason>"); nothing has changed
// unless it is ok. A request the server cannot read fails the call.
// Published for logged-in sessions only.
#pragma once

#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}

class TDiagnosticsService : public remote::ServerClass
{
public:
    // Adds the class "TDiagnosticsService" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    // The catalogue (screen key Labs_Tests_items_Details): SaveLab, SaveTest
    // and SaveItem take their request's JSON (domain/diagnostics/
    // CatalogueChecks.h); the deletes take the laboratory, test and item.
    void SaveLab(remote::Call &call);
    void DeleteLab(remote::Call &call);
    void SaveTest(remote::Call &call);
    void DeleteTest(remote::Call &call);
    void SaveItem(remote::Call &call);
    void DeleteItem(remote::Call &call);
    void DeleteAllItems(remote::Call &call);

    // An X-ray or ultrasound report (screen key X_Rays or UltraSound) as the
    // JSON of domain/diagnostics/RadiologyReport.h.
    void SaveRadiologyReport(remote::Call &call);

    // The laboratory analyses (screen key Lab_Analysis or Lab_Analysis_Sen by
    // the analysis's kind): SaveAnalysis and SaveAnalysisRow take the JSON of
    // domain/diagnostics/AnalysisChecks.h; the others the kind (0 or 1) and
    // the analysis's number (and a row's test and item).
    void SaveAnalysis(remote::Call &call);
    void SaveAnalysisRow(remote::Call &call);
    void DeleteAnalysisRow(remote::Call &call);
    void DeleteAllAnalysisRows(remote::Call &call);
    void CloseEmptyAnalysis(remote::Call &call);
    // The day lists' void of a record of any kind (1 analysis, 2 culture and
    // sensitivity, 3 X-ray, 4 ultrasound): Deleted set on a record not voided
    // yet; RecordMissing when there is none. Delete of the kind's screen.
    void VoidRecord(remote::Call &call);
};
