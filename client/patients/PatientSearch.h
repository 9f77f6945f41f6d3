// The SQL of the patient picker, the find dialog and its result list, and
// the last-visit window: their query texts and the search conditions built
// from what the user typed. Typed text reaches these texts only through the
// patient search parts (common/PatientSearch.h): names and phones as
// quoted LIKE patterns in which "*" stands for any text and "%", "_" match
// themselves, file numbers as parsed whole numbers above 0.
#pragma once

#include <QString>
#include <optional>

// The picker's search boxes.
struct PickerSearch
{
    QString name;
    QString family;
    QString phone;
    QString fileNumber;
    std::optional<int> classId; // none when the class box is empty
};

// The find dialog's boxes.
struct FindSearch
{
    QString name;
    QString phone;
    QString fileNumber;
};

class PatientSearch
{
public:
    // The picker's query: every column of Customers (alias a) with the names
    // of the file type, nationality and class.
    static QString PickerQuery();
    // The first load: the active patients by name.
    static QString PickerFirstLoadSql();
    // A search: "(a.Is_Active<>0)" and the parts of the filled boxes: the
    // name column of the interface language beginning with the name and
    // ending with the family, phones containing the phone, the file number,
    // the class. Inactive patients are never listed.
    static QString PickerCondition(const PickerSearch &boxes, bool rightToLeft);
    static QString PickerSearchSql(const PickerSearch &boxes, bool rightToLeft);
    // The picker's class box.
    static QString PickerClassesSql();

    // The find dialog's condition: names beginning with the name, the phone
    // itself (unless "*" is typed), the file number; empty when every box is.
    static QString FindCondition(const FindSearch &boxes, bool rightToLeft);
    // The result list's query over the condition (all patients for an empty one).
    static QString FindResultSql(const QString &condition);

    // The patient's latest invoice by the caller's condition and order (both
    // the callers' own texts, never typed ones); invoices of one day follow
    // their time and then their number, so the newest comes first.
    static QString LastVisitSql(const QString &where, const QString &order);
    // The service lines of that invoice.
    static QString LastVisitLinesSql(int billId, int billType);
    // The condition and order of one patient's latest invoice, and the
    // criteria of the patient's row (for the name when there is none).
    static QString LastVisitOfPatientWhere(qint64 custId);
    static QString LastVisitOrder();
    // The condition of the latest visit reached from one invoice.
    static QString LastVisitOfInvoiceWhere(int billId, int billType);
    static QString PatientRowCriteria(qint64 custId);
};
