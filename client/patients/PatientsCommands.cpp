// Registers the patients folder's screens.
#include "client/patients/PatientsCommands.h"

#include "client/core/CommandRegistry.h"
#include "client/patients/Company_Cust_Add.h"
#include "client/patients/Company_Cust_New.h"
#include "client/patients/Company_Cust_Select.h"
#include "client/patients/Cust_List.h"
#include "client/patients/List_Clinic.h"
#include "client/patients/List_Company.h"
#include "client/patients/List_Credit_Card.h"
#include "client/patients/List_DiagnosisCodes.h"
#include "client/patients/List_Doctors.h"
#include "client/patients/List_File_Types.h"
#include "client/patients/List_IC.h"
#include "client/patients/List_National.h"
#include "client/patients/List_Normal_Classes.h"
#include "client/patients/List_Proc_a.h"
#include "client/patients/List_Proc_b.h"
#include "client/patients/List_technical.h"
#include "client/patients/Rep_427.h"
#include "client/patients/Select_Company.h"
#include "client/patients/Pat_History.h"
#include "client/patients/Select_Contract.h"
#include "common/ScreenRegistry.h"

namespace {

// The master lists: their screen keys, then their open procedures.
void registerMasterLists()
{
    // The three texts are the screen key, the English title and the Arabic title. Permission
    // checks name a screen by such a key, as HasPermission does with "Rep_427" and "List_Company",
    // so a key changed here has to change in those checks too.
    AddScreen(QStringLiteral("List_Clinic"), QStringLiteral("Clinics"), QStringLiteral(" قوائم العيادات"));
    AddScreen(QStringLiteral("List_File_Types"), QStringLiteral("Files Categories"), QStringLiteral("تصنيف الملفات"));
    AddScreen(QStringLiteral("List_National"), QStringLiteral("Nationals list"), QStringLiteral("الجنسيات "));
    AddScreen(QStringLiteral("List_IC"), QStringLiteral("Insurance Companies"), QStringLiteral("شركات التأمين"));
    AddScreen(QStringLiteral("List_Credit_Card"), QStringLiteral("Credits cards"), QStringLiteral("بطاقات الإئتمان"));
    AddScreen(QStringLiteral("List_DiagnosisCodes"), QStringLiteral("Diagnosis Codes"),
              QStringLiteral("اكواد الأمراض"));
    AddScreen(QStringLiteral("List_Doctors"), QStringLiteral("Doctors"), QStringLiteral("بيانات الأطباء"));
    AddScreen(QStringLiteral("List_Proc_a"), QStringLiteral("Master Medical Service"),
              QStringLiteral("تصنيف الإجراءات"));
    AddScreen(QStringLiteral("List_Proc_b"), QStringLiteral("Detail medical services"),
              QStringLiteral("الخدمات والإجراءات العلاجية"));
    AddScreen(QStringLiteral("List_technical"), QStringLiteral("Technical list"), QStringLiteral("قائمة الفنيين"));
    // One key guards the classes and their discounts.
    AddScreen(QStringLiteral("List_Normal_Classes"), QStringLiteral("Normal classes"),
              QStringLiteral("الفئات العلاجية العادية"));

    // Each command pairs a text name with the function to run. Callers find it by that text at run
    // time, so a misspelled or renamed entry still compiles and fails first when the command is
    // called.
    RegisterCommand(QStringLiteral("ShowListClinic"), &ShowListClinic);
    RegisterCommand(QStringLiteral("ShowListFileTypes"), &ShowListFileTypes);
    RegisterCommand(QStringLiteral("ShowListNational"), &ShowListNational);
    RegisterCommand(QStringLiteral("ShowListIC"), &ShowListIC);
    RegisterCommand(QStringLiteral("ShowListCreditCard"), &ShowListCreditCard);
    RegisterCommand(QStringLiteral("ShowDiagnosisCodes"), &ShowDiagnosisCodes);
    // A second name for the procedure registered just above. Both names reach the same function,
    // so a change in ShowDiagnosisCodes is seen by callers of either one.
    RegisterCommand(QStringLiteral("ListDiagnosisCode"), &ShowDiagnosisCodes);
    RegisterCommand(QStringLiteral("ShowListDoctors"), &ShowListDoctors);
    RegisterCommand(QStringLiteral("ShowListProcA"), &ShowListProcA);
    RegisterCommand(QStringLiteral("ShowListProcB"), &ShowListProcB);
    RegisterCommand(QStringLiteral("ShowListTechnical"), &ShowListTechnical);
    RegisterCommand(QStringLiteral("ShowListNormalClasses"), &ShowListNormalClasses);
    // Again two names for one procedure; dropping either would break the callers that use that
    // text.
    RegisterCommand(QStringLiteral("ListNormalClasses"), &ShowListNormalClasses);
}

// The contracted companies and their contracts.
void registerCompanies()
{
    // This group has three keys, but the contract classes and the service costs get no open
    // command of their own here; their keys are registered for the rights and titles alone.
    AddScreen(QStringLiteral("List_Company"), QStringLiteral("Contracted Companies"),
              QStringLiteral("الشركات المتعاقد معها"));
    AddScreen(QStringLiteral("List_Company_Classes"), QStringLiteral("Contract classes"),
              QStringLiteral("الفئات العلاجية لشركة محددة"));
    AddScreen(QStringLiteral("List_Contact_ServiceCost"), QStringLiteral("Contract service costs"),
              QStringLiteral("أسعار الخدمات لعقد"));
    RegisterCommand(QStringLiteral("ShowListCompany"), &ShowListCompany);
    // A text command carries a single text, while ShowExpiringContracts also needs a way to open
    // the companies screen. The lambda passes the text on unchanged as the condition and adds
    // ShowListCompanyAt itself, which keeps the contract list free of any dependency on the
    // companies screen.
    RegisterCommand(QStringLiteral("ShowExpiringContracts"), CommandTextProc([](const QString &condition) {
                        ShowExpiringContracts(condition, &ShowListCompanyAt);
                    }));
}

// The company patients' forms and pickers, run by name by the class patients
// list and the company invoice editors. Their texts carry whole numbers
// separated by "|"; the answers too, a card number last.
void registerCompanyPatients()
{
    AddScreen(QStringLiteral("Company_Cust_New"), QStringLiteral("Company patient details"),
              QStringLiteral("بيانات مرضى تعاقد"));
    // "contract|class" -> "Cust_id|card"; nothing shown (a 0): the empty text.
    RegisterQueryCommand(QStringLiteral("NewCompanyCust"), [](const QString &arg) {
        // The positions given to CommandIntArgument count from 0, so "12|3" calls NewCompanyCust
        // with contract 12 and class 3. It fills cust and card by reference, and they are used
        // after a true answer.
        qint64 cust = 0;
        QString card;
        if (!NewCompanyCust(CommandIntArgument(arg, 0), CommandIntArgument(arg, 1), cust, card))
            return QString();
        // Patient 57 with card "A9" gives "57|A9". The card comes last because it is free text: a
        // reader that splits at the first "|" gets it whole even when it contains that character.
        return QString::number(cust) + QLatin1Char('|') + card;
    });
    // "contract|class|Cust_id" -> "1" when the patient was saved in the form, else the empty text.
    RegisterQueryCommand(QStringLiteral("EditCompanyCust"), [](const QString &arg) {
        // A query command can answer nothing but text, so the yes or no of the form is turned into
        // "1" or the empty text. Callers must compare with these exact values.
        return EditCompanyCust(CommandIntArgument(arg, 0), CommandIntArgument(arg, 1), CommandIntArgument(arg, 2))
                   ? QStringLiteral("1")
                   : QString();
    });
    // "contract|class|single (1 or 0)" -> "Cust_id|card"; nothing shown: the empty text.
    RegisterQueryCommand(QStringLiteral("AddCompanyCust"), [](const QString &arg) {
        // Same answer form as NewCompanyCust, so one reader can take both apart.
        qint64 cust = 0;
        QString card;
        // The third number is a flag: 0 means false and any other number true. "12|3|1" therefore
        // calls AddCompanyCust for contract 12 and class 3 with the flag set.
        if (!AddCompanyCust(CommandIntArgument(arg, 0), CommandIntArgument(arg, 1), CommandIntArgument(arg, 2) != 0,
                            cust, card))
            return QString();
        return QString::number(cust) + QLatin1Char('|') + card;
    });
    // -> "Contract_id", "0" when none.
    RegisterQueryCommand(QStringLiteral("SelectCompanyContract"),
                         [](const QString &) { return QString::number(SelectCompanyContract()); });
    // -> "Cust_id|contract|class|card", "0|0|0|" when none.
    RegisterQueryCommand(QStringLiteral("SelectContractedPatient"), [](const QString &) {
        // The argument is ignored, since the picker finds the contract and class itself and
        // returns them with the patient.
        const ContractedPatient p = SelectContractedPatient();
        // Patient 57 of contract 12 and class 3 with card "A9" gives "57|12|3|A9". The card is
        // appended after the numbers have been filled in, so a "%" sequence inside it is not taken
        // for a placeholder. The last "|" is there even for an empty card, which keeps the number
        // of parts constant.
        return QStringLiteral("%1|%2|%3|").arg(p.custId).arg(p.contractId).arg(p.classId) + p.card;
    });
}

} // namespace

// Runs the three groups above and then registers the browser, the card, the new-patient key and
// the history. This only stores names and functions; a screen's own code runs when its command is
// called.
void RegisterPatientsCommands()
{
    registerMasterLists();
    registerCompanies();
    registerCompanyPatients();
    // The patient files browser, the editor's return to it and the card.
    RegisterCommand(QStringLiteral("ShowCustList"), &ShowCustList);
    // The explicit CommandTextProc marks this as a command that takes a text, unlike ShowCustList
    // above, which takes none.
    RegisterCommand(QStringLiteral("CustListReturnToPatient"), CommandTextProc(&CustListReturnToPatient));
    AddScreen(QStringLiteral("Rep_427"), QStringLiteral("Patient card print"), QStringLiteral("طباعة بطاقة مريض"));
    // The number is read as 64 bits, matching the qint64 that PrintRep427 expects. Blanks around
    // it are dropped; a text that is no whole number becomes 0, and the card query then looks for
    // Cust_id 0.
    RegisterCommand(QStringLiteral("PrintRep427"),
                    CommandTextProc([](const QString &custId) { PrintRep427(custId.trimmed().toLongLong()); }));
    // The new-patient form's key; its rights also guard the patient browser's
    // buttons. The editor's key, Cust_Edit, is checked but not registered.
    AddScreen(QStringLiteral("Cust_New"), QStringLiteral("Patient details"), QStringLiteral("بيانات مريض"));
    AddScreen(QStringLiteral("Pat_History"), QStringLiteral("Patient history file"),
              QStringLiteral("الملف الإلكتروني"));
    // CommandProc marks the form without an argument; the command below opens the same history for
    // a given patient.
    RegisterCommand(QStringLiteral("ShowPatHistory"), CommandProc(&ShowPatHistory));
    // The first number of the text is the patient, so "57" opens patient 57. It is converted to
    // Currency because ShowPatHistoryFor takes the number in that type.
    RegisterCommand(QStringLiteral("ShowPatHistoryFor"),
                    CommandTextProc([](const QString &a) { ShowPatHistoryFor(Currency(CommandIntArgument(a, 0))); }));
}
