// Why a save of the laboratory and radiology screens was refused: one code per
// reason, with the message the screens show in the interface language. The
// server's diagnostics service answers the code inside a DiagnosticsAnswer;
// the screen shows DiagnosticsRefusalText of it, or "Error: " and the
// server's text for a database failure.
#pragma once

#include <QString>

namespace diagnostics {

enum class DiagnosticsRefusal {
    None = 0,
    Failure, // the database failed: the answer's message says how
    BadRequest, // the request itself is malformed: the message says how
    NoPermission, // the user may not do this on the screen's key
    RecordDeleted, // the report or analysis is voided
    RecordMissing, // the row is no longer there
    // X-ray and ultrasound reports.
    ReferenceDoctor, // no referring doctor
    Radiologist, // no radiologist
    TextTooLong, // an ultrasound text past its 200 characters
    // Dental laboratory transactions, checked in this order.
    DentalToothMissing,
    DentalPatientMissing,
    DentalLabMissing,
    DentalDoctorMissing,
    DentalTechnicianMissing,
    DentalCostInvalid, // a cost below 0
    // The laboratory catalogue.
    LabNameMissing,
    RecordUsed, // "This record used in another data."
    LabNumberExists,
    TestNameMissing,
    TestNumberExists,
    TestPriceInvalid,
    TestTypeLocked, // a test's kind changed after it has items
    TestHasItems, // a test with items cannot be deleted
    TestIdInvalid, // an item without a test
    ItemNameMissing,
    ItemIdUsed, // a renumbered item that analyses use
    ItemIdExists,
    ItemNameExists, // a renamed item whose new name the test has already
    RecordUsedByRecords, // "This record used by another records."
    TypeIdExists,
    TypeNamesMissing,
    TypeDeployed, // an item type that items use
    // Laboratory analyses.
    AnalysisReferenceDoctor,
    Pathologist,
    LaboratoryMissing,
    LaboratoryLocked, // the laboratory of an analysis that has rows
    RowTestMissing, // a result row without a test
    RowItemMissing, // a result row without an item
    RowTestInvalid, // not a test of this kind of the row's laboratory
    RowItemInvalid, // not an item of that laboratory and test
    RowItemExists, // the analysis has that item already
    AnalysisNotSaved, // rows of an analysis that has no number yet
};

// The message of a refusal: Arabic when `arabic`, else English. Failure and
// BadRequest have no text of their own (the answer carries it).
QString DiagnosticsRefusalText(DiagnosticsRefusal refusal, bool arabic);

// The code's name on the wire ("LabNumberExists") and back; an unknown name
// reads as BadRequest.
QString DiagnosticsRefusalName(DiagnosticsRefusal refusal);
DiagnosticsRefusal DiagnosticsRefusalFromName(const QString &name);

// What the service answers for a save or a delete: the refusal (None when it
// was done), the server's text of a failure, the number saved under and, for
// a catalogue item, its display order.
struct DiagnosticsAnswer
{
    DiagnosticsRefusal refusal = DiagnosticsRefusal::None;
    QString message;
    int id = 0;
    int order = 0;

    bool ok() const { return refusal == DiagnosticsRefusal::None; }
    static DiagnosticsAnswer refused(DiagnosticsRefusal refusal, const QString &message = {})
    {
        DiagnosticsAnswer a;
        a.refusal = refusal;
        a.message = message;
        return a;
    }
};

QString DiagnosticsAnswerToJson(const DiagnosticsAnswer &answer);
// An answer that cannot be read comes back as BadRequest with the reason.
DiagnosticsAnswer DiagnosticsAnswerFromJson(const QString &json);

// What a screen shows for a refused answer: the refusal's message in the
// interface language, or "Error: " and the server's text for a failure or a
// malformed request.
QString DiagnosticsAnswerText(const DiagnosticsAnswer &answer, bool arabic);

} // namespace diagnostics
