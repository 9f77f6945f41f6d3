// The base of the laboratory and radiology prints (reports 425, 431, 431b,
// 433 and 439): the print unit's steps, the texts their datasets compute
// (the voided state, the sex, the age), and the built-in layouts that stand
// in for a template the Reports folder lacks or cannot read. A built-in
// layout is the source tree's own template compiled into the program.
#pragma once

#include "client/reports/PrintUnit.h"

#include <QDate>

namespace DiagnosticsPrintRules {

// `Deleted Status` / `DeletedStatus` of a print: "This record id Deleted"
// (Arabic "هذا السند ملغى") for a voided report or analysis, else empty.
QString DeletedStatusText(bool deleted, bool arabic);
// `Sex`: "Female" / "أنثى " or "Male" / "ذكر".
QString SexText(bool female, bool arabic);

} // namespace DiagnosticsPrintRules

class TDiagnosticsPrint : public TPrintUnit
{
protected:
    // Loads the template for the interface language and the report printer
    // (Printer[3]). True when the Reports folder's template loaded; when it
    // did not (LoadReport has said so), the built-in layout of the report,
    // if it has one, is loaded with the common variables and `builtIn` is set.
    bool loadTemplate(const QString &name, bool *builtIn = nullptr);
    // Whether the report has a built-in layout.
    static bool hasBuiltIn(const QString &name);
    // Prepares and previews the pages.
    void show();
    // Adds three calculated fields computed from the dataset's Deleted,
    // Female and Birth_date: the voided state `deletedField`, `Sex` (in the
    // interface language with `sexInLanguage`, else in English) and the age
    // at today `ageField` (empty without a birth date).
    void addPatientTexts(ClientDataSet &dataSet, const QString &deletedField, const QString &ageField,
                         bool sexInLanguage);
};
