// Registers the billing folder's screens. Procedures that take arguments are
// registered with one text, its parts separated by "|":
// "ShowEditNormalInvoice" and "ShowEditNormalPeriodicProcs" "bill
// number|doctor|patient", "ShowEditNormalInvoiceForBooking" "doctor|patient|
// clinic|date|time" (the reservation's key), "ShowEditInvoice" and "ShowEditInsurPeriodicInvoice"
// "bill number|contract|class|patient",
// "ShowFollowupTodayForDoctor" and "ShowFollowUpPeriodicProcsForDoctor" and
// "ShowReservationsDayForDoctor" "doctor".
#include "client/billing/BillingCommands.h"

#include "client/billing/Doctor_Waiting_List.h"
#include "client/billing/Edit_InsurPeriodic_Invoice.h"
#include "client/billing/Edit_Invoice.h"
#include "client/billing/Edit_Normal_Invoice.h"
#include "client/billing/Edit_Normal_PeriodicProcs.h"
#include "client/billing/FollowUp_PeriodicProcs.h"
#include "client/billing/Followup_Today.h"
#include "client/billing/Front_Desk.h"
#include "client/billing/Reservations_Day.h"
#include "client/core/CommandRegistry.h"
#include "common/ScreenRegistry.h"

// Enters the billing screens under their names and two titles, and ties command names to the
// procedures that open them. A procedure without arguments is registered directly through
// CommandProc. One with arguments is wrapped in a lambda that cuts the command's single text into
// whole numbers by position, counted from 0, and passes them on in the order the procedure
// expects. The order of the parts is therefore a contract with every caller that builds such a
// text, and changing it here means changing it there.
void RegisterBillingCommands()
{
    AddScreen(QStringLiteral("Edit_Normal_Invoice"), QStringLiteral("Normal Patient Invoice transaction"),
              QStringLiteral("بيانات فاتورة مريض عادى"));
    // For example, "12|5|340" opens bill 12 for doctor 5 and patient 340; the patient number
    // travels as a whole number and is turned into Currency here.
    RegisterCommand(QStringLiteral("ShowEditNormalInvoice"), CommandTextProc([](const QString &a) {
                        ShowEditNormalInvoice(CommandIntArgument(a, 0), CommandIntArgument(a, 1),
                                              Currency(CommandIntArgument(a, 2)));
                    }));
    // The doctor, part 0, is used twice: as the first argument and again inside the booking, whose
    // members are filled by position as clinic, doctor, date, time. With "5|340|2" followed by a
    // date and a time, the call gets doctor 5, patient 340 and a booking that starts with clinic
    // 2, doctor 5. Reordering the members of InvoiceBooking would mix these numbers up without a
    // compile error if their types still fit.
    RegisterCommand(QStringLiteral("ShowEditNormalInvoiceForBooking"), CommandTextProc([](const QString &a) {
                        ShowEditNormalInvoiceForBooking(
                            CommandIntArgument(a, 0), Currency(CommandIntArgument(a, 1)),
                            billing::InvoiceBooking{CommandIntArgument(a, 2), CommandIntArgument(a, 0),
                                                    CommandIntArgument(a, 3), CommandIntArgument(a, 4)});
                    }));
    AddScreen(QStringLiteral("Edit_Invoice"), QStringLiteral("Company Invoice transaction"),
              QStringLiteral("بيانات فاتورة شركة"));
    // The procedure takes a string between the class and the patient that the command text does
    // not carry, so an empty one is passed and part 3 becomes the fifth argument: "12|7|3|340"
    // gives bill 12, contract 7, class 3, patient 340.
    RegisterCommand(QStringLiteral("ShowEditInvoice"), CommandTextProc([](const QString &a) {
                        ShowEditInvoice(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2),
                                        QString(), Currency(CommandIntArgument(a, 3)));
                    }));
    AddScreen(QStringLiteral("Edit_InsurPeriodic_Invoice"), QStringLiteral("Company insurance Periodic Invoice"),
              QStringLiteral("فاتورة تأمين دورية للشركات"));
    // Reads its text just as ShowEditInvoice does, with the same empty string before the patient.
    RegisterCommand(QStringLiteral("ShowEditInsurPeriodicInvoice"), CommandTextProc([](const QString &a) {
                        ShowEditInsurPeriodicInvoice(CommandIntArgument(a, 0), CommandIntArgument(a, 1),
                                                     CommandIntArgument(a, 2), QString(),
                                                     Currency(CommandIntArgument(a, 3)));
                    }));
    AddScreen(QStringLiteral("Edit_Normal_PeriodicProcs"), QStringLiteral("Normal Periodic Procs transaction"),
              QStringLiteral("بيانات الإجراءات الدورية للمرضى العاديين"));
    // Takes the same three parts in the same order as ShowEditNormalInvoice.
    RegisterCommand(QStringLiteral("ShowEditNormalPeriodicProcs"), CommandTextProc([](const QString &a) {
                        ShowEditNormalPeriodicProcs(CommandIntArgument(a, 0), CommandIntArgument(a, 1),
                                                    Currency(CommandIntArgument(a, 2)));
                    }));
    AddScreen(QStringLiteral("FollowUp_PeriodicProcs"), QStringLiteral("Follow up Periodic Procs transaction"),
              QStringLiteral("بيانات متابعة الإجراءات الدورية"));
    RegisterCommand(QStringLiteral("ShowFollowUpPeriodicProcs"), CommandProc(&ShowFollowUpPeriodicProcs));
    // Has its own name beside the plain command because the two are registered with different
    // kinds of procedure: this one needs a text holding just the doctor's number, such as "5",
    // while the other takes none.
    RegisterCommand(QStringLiteral("ShowFollowUpPeriodicProcsForDoctor"), CommandTextProc([](const QString &a) {
                        ShowFollowUpPeriodicProcsForDoctor(CommandIntArgument(a, 0));
                    }));
    AddScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("إستقبال المرضى"));
    RegisterCommand(QStringLiteral("ShowFrontDesk"), CommandProc(&ShowFrontDesk));
    AddScreen(QStringLiteral("Followup_Today"), QStringLiteral("Followup Today"), QStringLiteral(" المراجعات اليوم "));
    RegisterCommand(QStringLiteral("ShowFollowupToday"), CommandProc(&ShowFollowupToday));
    RegisterCommand(QStringLiteral("ShowFollowupTodayForDoctor"),
                    CommandTextProc([](const QString &a) { ShowFollowupTodayForDoctor(CommandIntArgument(a, 0)); }));
    AddScreen(QStringLiteral("Doctor_Waiting_List"), QStringLiteral("Doctor  Waiting List"),
              QStringLiteral("قائمة الانتظار  الطبيب"));
    // Doctor_Front_Desk and Doctor_Duty are entered here as screens only; of the three doctor
    // screens in this group, the waiting list alone also gets a command in this function.
    AddScreen(QStringLiteral("Doctor_Front_Desk"), QStringLiteral("Doctors operations"),
              QStringLiteral("اجراءات الاطباء"));
    AddScreen(QStringLiteral("Doctor_Duty"), QStringLiteral("Doctor Duty"), QStringLiteral("أوقات دوام طبيب"));
    RegisterCommand(QStringLiteral("ShowDoctorWaitingList"), CommandProc(&ShowDoctorWaitingList));
    AddScreen(QStringLiteral("Reservations_Day"), QStringLiteral("Daily reservations"),
              QStringLiteral("الحجوزات اليومية"));
    RegisterCommand(QStringLiteral("ShowReservationsDay"), CommandProc(&ShowReservationsDay));
    // Opens the day's reservations for one doctor, from a text that is only his number, while the
    // command above it passes no doctor.
    RegisterCommand(QStringLiteral("ShowReservationsDayForDoctor"),
                    CommandTextProc([](const QString &a) { ShowReservationsDayForDoctor(CommandIntArgument(a, 0)); }));
}
