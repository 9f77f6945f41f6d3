// Doctors and duty on the server.
#include "server/services/masterdata/DoctorsAndDuty.h"

#include "domain/patients/MasterDataRules.h"

using namespace MasterDataRules;

namespace {

// Keeps the Doctors rows and their weekly duty in DoctorDuty, and answers whether a doctor's
// number is still in use elsewhere. Changes run inside inTransaction, where refuse ends the work
// with a message; the two public questions run outside it and turn a failure into m_error. The
// private helpers keptByInvoices, referred and copyDuty leave failures to their callers, so they
// fit inside a transaction. The duty columns named here are shared by the statements that copy or
// insert duty, which keeps their column order the same.
const QString dutyColumns = QStringLiteral("Clinic_id, Shift_id, Time_start, Time_end, Time_slot, IsHoliday");

} // namespace

// Asks only vouchers and invoice headers, the uses that also stop a doctor's number from being
// changed; IsDoctorReferred looks much wider. On true, m_error tells a real use from a failed
// query.
bool DoctorsAndDuty::IsDoctorUsed(int doctorId)
{
    m_error.clear();
    try {
        return exists(QStringLiteral("Select Top 1 1 From Vouchers Where Doctor_Id = ?"), {doctorId})
               || keptByInvoices(doctorId);
    } catch (const WriteTransaction::Failure &f) {
        m_error = f.message;
        return true; // unknown counts as used: nothing is deleted on a guess
    }
}

// A table with two doctor columns needs an entry for each. DoctorDuty is left out because
// DeleteDoctor removes those rows itself; listed here, it would stop the deletion of a doctor who
// has duty.
const QList<QPair<QString, QString>> &DoctorsAndDuty::ReferringColumns()
{
    static const QList<QPair<QString, QString>> columns{
        {QStringLiteral("Vouchers"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Bills_a"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Bills_b"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Bills_C"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Reservations"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Wait_List"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Cust_Med_History"), QStringLiteral("Doctor_id")},
        {QStringLiteral("Forms_A"), QStringLiteral("Doctor_Id")},
        {QStringLiteral("Analysis_a"), QStringLiteral("Ref_Doctor_ID")},
        {QStringLiteral("Analysis_a"), QStringLiteral("Pathologist_ID")},
        {QStringLiteral("XRays"), QStringLiteral("Ref_doctor_ID")},
        {QStringLiteral("XRays"), QStringLiteral("Rad_Doctor_Id")},
        {QStringLiteral("UltraSoundTrans"), QStringLiteral("Ref_Doctor_Id")},
        {QStringLiteral("UltraSoundTrans"), QStringLiteral("Rad_Doctor_Id")},
        {QStringLiteral("DentalLabTrans"), QStringLiteral("Ref_doctor_ID")},
        {QStringLiteral("secUsers"), QStringLiteral("Doctor_id")},
    };
    return columns;
}

// Runs one query per pair and stops at the first hit, so a doctor without references costs the
// full list. A failure passes through to the caller: DeleteDoctor's transaction or the catch in
// IsDoctorReferred.
bool DoctorsAndDuty::referred(int doctorId)
{
    for (const auto &[table, column] : ReferringColumns()) {
        // The table and column names are this file's own.
        if (exists(QStringLiteral("Select Top 1 1 From %1 Where %2 = ?").arg(table, column), {doctorId}))
            return true;
    }
    return false;
}

bool DoctorsAndDuty::IsDoctorReferred(int doctorId)
{
    m_error.clear();
    try {
        return referred(doctorId);
    } catch (const WriteTransaction::Failure &f) {
        m_error = f.message;
        return true;
    }
}

bool DoctorsAndDuty::keptByInvoices(int number)
{
    return exists(QStringLiteral("Select Top 1 1 From Bills_a Where Doctor_Id = ?"), {number});
}

int DoctorsAndDuty::SaveDoctor(int oldId, DoctorRecord row)
{
    // An oldId below 1 means a new doctor, and a row.id below 1 asks for a number to be chosen.
    int saved = 0;
    inTransaction([&] {
        if (!CompleteNames(row.nameA, row.nameE))
            refuse(QStringLiteral("Please enter Arabic or English name."));
        const bool isNew = oldId < 1;
        if (!isNew && !exists(QStringLiteral("Select 1 From Doctors Where Doctor_id = ?"), {oldId}))
            refuse(QStringLiteral("Doctor %1 no longer exists.").arg(oldId));
        if (row.id < 1) {
            // With 12 as the highest doctor the search starts at 13, and at 1 in an empty table.
            // Invoices may still carry a number that no doctor has, so the highest number alone is
            // not enough and each candidate is tested against them.
            const int start = scalar(QStringLiteral("Select IsNull(Max(Doctor_id), 0) + 1 From Doctors")).toInt();
            row.id = FirstFreeDoctorNumber(start, [this](int n) { return keptByInvoices(n); });
        } else if (row.id != oldId) {
            // Vouchers and invoices are not rewritten here, so a typed change from 7 to 9 is
            // refused while either holds 7. A new doctor has no old number to ask about.
            if (!isNew
                && (keptByInvoices(oldId)
                    || exists(QStringLiteral("Select Top 1 1 From Vouchers Where Doctor_Id = ?"), {oldId})))
                refuse(DoctorIdUsedText());
            // A number free in Doctors may still stand on invoices, and taking it would make those
            // invoices the new doctor's.
            if (keptByInvoices(row.id) || exists(QStringLiteral("Select 1 From Doctors Where Doctor_id = ?"), {row.id}))
                refuse(DoctorIdUsedText());
        }
        const QVariantList values{row.id,
                                  row.nameA,
                                  row.nameE,
                                  ChosenOrZero(row.nationalId),
                                  ChosenOrZero(row.typeId),
                                  row.licenseId,
                                  ClampReturnDays(row.returnDays),
                                  row.isActive,
                                  row.hasRes};
        if (isNew) {
            run(QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e, National_id, Type_id, License_id, "
                               "Return_days, Is_active, Has_res) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        } else {
            run(QStringLiteral("Update Doctors Set Doctor_id = ?, Name_a = ?, Name_e = ?, National_id = ?, "
                               "Type_id = ?, License_id = ?, Return_days = ?, Is_active = ?, Has_res = ? "
                               "Where Doctor_id = ?"),
                values + QVariantList{oldId});
            // Duty rows carry the doctor's number too and would be left under the old one.
            if (row.id != oldId)
                run(QStringLiteral("Update DoctorDuty Set Doctor_id = ? Where Doctor_id = ?"), {row.id, oldId});
        }
        saved = row.id;
    });
    // The variable is already set when the block ends, so m_error and not its value decides
    // whether the save held.
    return m_error.isEmpty() ? saved : 0;
}

bool DoctorsAndDuty::DeleteDoctor(int doctorId)
{
    return inTransaction([&] {
        // The list in referred covers these two tables as well. Asking them first only picks the
        // more exact message.
        if (keptByInvoices(doctorId)
            || exists(QStringLiteral("Select Top 1 1 From Vouchers Where Doctor_Id = ?"), {doctorId}))
            refuse(DoctorIdUsedText());
        if (referred(doctorId))
            refuse(DoctorInUseText());
        run(QStringLiteral("Delete From DoctorDuty Where Doctor_id = ?"), {doctorId});
        // The duty rows are already deleted when a missing doctor is noticed, so this refusal
        // relies on the transaction to undo that.
        if (run(QStringLiteral("Delete From Doctors Where Doctor_id = ?"), {doctorId}).rowsAffected == 0)
            refuse(QStringLiteral("Doctor %1 no longer exists.").arg(doctorId));
    });
}

bool DoctorsAndDuty::RepeatDay(int doctorId, int day)
{
    return inTransaction([&] {
        if (!IsDay(day))
            refuse(QStringLiteral("Day %1 is no day of the week.").arg(day));
        // This has to come before the delete: with nothing on the source day, the other days would
        // be emptied and nothing put back.
        if (!exists(QStringLiteral("Select Top 1 1 From DoctorDuty Where Doctor_id = ? And Day_id = ?"),
                    {doctorId, day}))
            refuse(QStringLiteral("The day has no duty to repeat."));
        run(QStringLiteral("Delete From DoctorDuty Where Doctor_id = ? And Day_id <> ?"), {doctorId, day});
        for (int other = FirstDay; other <= LastDay; ++other) {
            if (other == day)
                continue;
            // The first marker is a selected value, the target day, and the other two find the
            // source rows. A day with two shifts gives each other day two rows.
            run(QStringLiteral("Insert Into DoctorDuty (Doctor_id, Day_id, ") + dutyColumns
                    + QStringLiteral(") Select Doctor_id, ?, ") + dutyColumns
                    + QStringLiteral(" From DoctorDuty Where Doctor_id = ? And Day_id = ?"),
                {other, doctorId, day});
        }
    });
}

// Replaces the target's duty rather than adding to it. The two doctors must differ: the delete
// comes first, so copying a doctor onto itself would leave nothing to select. A source without
// duty leaves the target with none.
void DoctorsAndDuty::copyDuty(int fromDoctor, int toDoctor)
{
    run(QStringLiteral("Delete From DoctorDuty Where Doctor_id = ?"), {toDoctor});
    run(QStringLiteral("Insert Into DoctorDuty (Doctor_id, Day_id, ") + dutyColumns
            + QStringLiteral(") Select ?, Day_id, ") + dutyColumns
            + QStringLiteral(" From DoctorDuty Where Doctor_id = ?"),
        {toDoctor, fromDoctor});
}

// A malformed list refuses the whole copy, while a number without a doctor is only noted. For
// doctor 4 and the numbers 4, 7 and 99, where 99 does not exist, 7 is copied, 99 is reported and
// the answer is 1.
int DoctorsAndDuty::CopyDuty(int doctorId, QStringView idText, QList<int> *unknown)
{
    QList<int> missing;
    int copied = 0;
    const bool done = inTransaction([&] {
        const DoctorIdList list = ParseDoctorIdList(idText);
        if (list.malformed())
            refuse(QStringLiteral("\"%1\" is not a doctor number: give whole numbers separated by commas.")
                       .arg(list.badItem));
        if (!exists(QStringLiteral("Select 1 From Doctors Where Doctor_id = ?"), {doctorId}))
            refuse(QStringLiteral("Doctor %1 no longer exists.").arg(doctorId));
        for (int id : list.ids) {
            if (id == doctorId)
                continue;
            if (!exists(QStringLiteral("Select 1 From Doctors Where Doctor_id = ?"), {id})) {
                missing << id;
                continue;
            }
            copyDuty(doctorId, id);
            ++copied;
        }
    });
    // After a refusal or failure the caller gets an empty list and -1, never a partial result; 0
    // means the copy ran but had no one to copy to.
    if (unknown)
        *unknown = done ? missing : QList<int>();
    return done ? copied : -1;
}

// A doctor without duty rows, or a number without a doctor, is no error here.
bool DoctorsAndDuty::DeleteAllDuty(int doctorId)
{
    return inTransaction([&] { run(QStringLiteral("Delete From DoctorDuty Where Doctor_id = ?"), {doctorId}); });
}

bool DoctorsAndDuty::SetHoliday(int doctorId, int day)
{
    return inTransaction([&] {
        if (!IsDay(day))
            refuse(QStringLiteral("Day %1 is no day of the week.").arg(day));
        if (!exists(QStringLiteral("Select 1 From Doctors Where Doctor_id = ?"), {doctorId}))
            refuse(QStringLiteral("Doctor %1 no longer exists.").arg(doctorId));
        const DutyPeriod h = HolidayPeriod();
        // All the day's periods go first, so the holiday row stands alone and not beside working
        // shifts.
        run(QStringLiteral("Delete From DoctorDuty Where Doctor_id = ? And Day_id = ?"), {doctorId, day});
        // Eight markers: the doctor, the day and the six shared duty columns, with the values in
        // that list's order.
        run(QStringLiteral("Insert Into DoctorDuty (Doctor_id, Day_id, ") + dutyColumns
                + QStringLiteral(") Values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {doctorId, day, h.clinicId, h.shiftId, h.timeStart, h.timeEnd, h.timeSlot, h.holiday});
    });
}
