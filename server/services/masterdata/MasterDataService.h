// TMasterData: the session class of the master lists' saves that change more
// than one row: the doctors with their duty (DoctorsAndDuty), the service
// groups and services with their class, coverage and contract cost rows
// (PriceList), and the normal classes with their discount rows
// (NormalClasses). Each method asks the rights the user logged in with for
// the screen whose action it is, then runs its operation as one
// transaction. A refusal or failure answers the call's error with the
// reason (the client raises it) and writes "<method>:<reason>" to the log;
// nothing has changed then. Published for logged-in sessions only.
#pragma once

#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}

class TMasterData : public remote::ServerClass
{
public:
    // Adds the class "TMasterData" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    // Doctors (screen key List_Doctors): SaveDoctor (old number, number,
    // Arabic and English name, nationality, qualification, licence, return
    // days, active, reservations) answers the number saved; CopyDuty (doctor,
    // id text, out unknown numbers "9,11") answers how many doctors got the duty.
    void SaveDoctor(remote::Call &call);
    void DeleteDoctor(remote::Call &call);
    // DoctorReferred (doctor): whether any row of the schema names him.
    void DoctorReferred(remote::Call &call);
    // DoctorUsed (doctor): whether vouchers or invoices name him (the Open
    // right); true when that cannot be told.
    void DoctorUsed(remote::Call &call);
    void RepeatDuty(remote::Call &call);
    void CopyDuty(remote::Call &call);
    void DeleteAllDuty(remote::Call &call);
    void SetHoliday(remote::Call &call);

    // Service groups (List_Proc_a) and services (List_Proc_b).
    void SaveServiceGroup(remote::Call &call);
    void DeleteServiceGroup(remote::Call &call);
    void DeleteServiceGroupAndServices(remote::Call &call);
    void ApplyGroupVat(remote::Call &call);
    void SaveService(remote::Call &call);
    void DeleteService(remote::Call &call);
    void ApplyServiceVat(remote::Call &call);

    // Normal classes (List_Normal_Classes).
    void SaveNormalClass(remote::Call &call);
    void DeleteNormalClass(remote::Call &call);
    void SetClassDiscount(remote::Call &call);

private:
    // Runs `body` on the session's database when the user may perform
    // `action` on `screenKey`; a refusal, an unreachable database or a body
    // that answers false with a reason fails the call.
    template <typename Op, typename F>
    void guarded(remote::Call &call, const char *method, const QString &screenKey, const QString &action, F &&body);
};
