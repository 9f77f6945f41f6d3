// The doctors and their weekly duty, as the doctors screen changes them on
// the server: saving a doctor (numbering a new one, moving a renumbered
// one's duty with him), deleting an unused doctor with his duty, and the
// duty operations that replace whole days or whole doctors' duty at once.
// Each operation is one transaction (DataOperation): it completes, or it
// changes nothing and error() says why.
#pragma once

#include "server/services/DataOperation.h"
#include "domain/patients/MasterDataRules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

class DoctorsAndDuty : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Whether vouchers or invoices name the doctor.
    bool IsDoctorUsed(int doctorId);

    // Saves the doctor whose number was `oldId` (below 1 for a new doctor)
    // under row.id, completing the names, clamping the return days and
    // numbering a number below 1 with the first number neither a doctor nor
    // an invoice holds. A saved doctor may change his number only while
    // nothing names him, and his duty moves with him; no doctor takes a
    // number that another doctor or an invoice holds. Answers the number
    // saved, 0 when refused.
    int SaveDoctor(int oldId, DoctorRecord row);
    // Deletes a doctor and his duty while no other row names him: refused
    // with DoctorIdUsedText() while vouchers or invoices name him (a used
    // doctor) and with DoctorInUseText() while any other row of
    // ReferringColumns() does.
    bool DeleteDoctor(int doctorId);
    // Whether any row of ReferringColumns() names the doctor; true when the
    // check cannot run, so nothing is deleted on a guess (error() says why).
    bool IsDoctorReferred(int doctorId);
    // Every column of the schema that names a doctor in a row that stays when
    // he goes (his duty goes with him), as table and column.
    static const QList<QPair<QString, QString>> &ReferringColumns();

    // Replaces the other six days' duty of the doctor by copies of `day`'s.
    bool RepeatDay(int doctorId, int day);
    // Replaces the whole duty of the doctors listed in `idText` (numbers
    // separated by commas) by copies of the doctor's duty; the doctor's own
    // number in the list is passed over. Malformed text changes nothing.
    // Answers the number of doctors given the duty; *unknown receives the
    // listed numbers that no doctor has. -1 when refused.
    int CopyDuty(int doctorId, QStringView idText, QList<int> *unknown);
    bool DeleteAllDuty(int doctorId);
    // Makes the doctor's day a holiday: the day keeps its holiday row alone.
    bool SetHoliday(int doctorId, int day);

    static QString DoctorIdUsedText() { return QStringLiteral("Doctor ID is used;"); }
    static QString DoctorInUseText()
    {
        return QStringLiteral("Can't delete record because it appears in another related data.");
    }

private:
    bool keptByInvoices(int number);
    bool referred(int doctorId);
    void copyDuty(int fromDoctor, int toDoctor);
};
