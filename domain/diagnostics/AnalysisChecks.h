// The laboratory analyses as the analysis screens hand them to the server's
// diagnostics service, and the checks of their saves: a header (who asked
// for the analysis, the pathologist, the laboratory, a comment) and its
// result rows, one per catalogue item. Ordinary analyses (AnalysisType 0)
// and culture-sensitivity analyses (1) share one numbering; a header
// numbered 0 is new and takes the next number inside its insert.
#pragma once

#include "domain/diagnostics/DiagnosticsRefusal.h"

#include <QString>
#include <optional>

namespace diagnostics {

enum class AnalysisType { Ordinary = 0, Sensitivity = 1 };

// The screen key of a kind: "Lab_Analysis" or "Lab_Analysis_Sen".
QString AnalysisScreenKey(AnalysisType type);

struct AnalysisHeader
{
    int transId = 0; // 0: a new analysis
    AnalysisType type = AnalysisType::Ordinary;
    qint64 custId = 0;
    int refDoctorId = 0;
    int pathologistId = 0;
    int labId = 0;
    int date = 0;
    int time = 0;
    QString comment;
    bool deleted = false;
    int iAdjust = 0; // the adjustment the workstation typed `date` under
};

// What the database says about a saved header.
struct AnalysisHeaderFacts
{
    AnalysisHeader header;
    std::optional<int> storedLab; // none for a new analysis
    bool storedDeleted = false;
    bool hasRows = false;
};
// A voided analysis; then the referring doctor, the pathologist, the
// laboratory, and a laboratory changed while the analysis has rows.
DiagnosticsRefusal AnalysisHeaderRefusal(const AnalysisHeaderFacts &facts);

// A result row. `oldTestId` and `oldItemId` are the stored row's, 0 for a
// new row; the row's laboratory is the analysis's.
struct AnalysisRow
{
    int transId = 0;
    AnalysisType type = AnalysisType::Ordinary;
    int oldTestId = 0;
    int oldItemId = 0;
    int testId = 0;
    int itemId = 0;
    QString result; // Test_Result, up to 200 characters
    QString memo; // Test_Result_Memo
};

struct AnalysisRowFacts
{
    AnalysisRow row;
    bool analysisSaved = false; // the analysis has a number and a header row
    bool analysisDeleted = false;
    bool testOfKind = false; // a test of the row's kind of the analysis's laboratory
    bool itemOfTest = false; // an item of that laboratory and test
    bool itemInAnalysis = false; // another row of the analysis has the test and item
};
// A voided or unsaved analysis; then no test ("Invalid test id."), no item
// ("Invalid test item."), a test not of the kind in the laboratory ("Invalid
// Test ID"), an item not of the test ("Invalid Item ID"), and an item the
// analysis has already ("This item alread exist.").
DiagnosticsRefusal AnalysisRowRefusal(const AnalysisRowFacts &facts);

// The length of Test_Result.
constexpr int AnalysisResultLength = 200;

QString ToJson(const AnalysisHeader &header);
QString ToJson(const AnalysisRow &row);
bool FromJson(const QString &json, AnalysisHeader &header, QString *why);
bool FromJson(const QString &json, AnalysisRow &row, QString *why);

} // namespace diagnostics
