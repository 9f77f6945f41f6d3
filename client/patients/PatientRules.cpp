// The patient forms' save checks and small rules.
#include "client/patients/PatientRules.h"

#include "client/core/FilterText.h"
#include "common/ClientDates.h"
#include "common/SqlText.h"
#include "toolkit/core/VelDates.h"

#include <cmath>

// Decides whether a patient form's entry may be saved and completes the entry when it may.
// CheckSave picks the form's sequence of checks, which reaches the server and the user only
// through the host. Both sequences end in finish(), which cleans the phone and sets the age. The
// entry is changed in place, so a save refused after CopyNames still leaves the copied name in it.
// The other functions keep no state: they are small text and date rules and the forms' SQL.
PatientSaveVerdict PatientRules::CheckSave(PatientForm form, PatientEntry &entry, PatientSaveHost &host, QDate today)
{
    return form == PatientForm::Editor ? checkEditor(entry, host, today) : checkNewPatient(entry, host, today);
}

PatientSaveVerdict PatientRules::checkEditor(PatientEntry &entry, PatientSaveHost &host, QDate today)
{
    if (entry.nameA.trimmed().isEmpty() && entry.nameE.trimmed().isEmpty())
        return PatientSaveVerdict::Refuse(MsgIncorrectName, PatientFocus::ArabicName);
    CopyNames(entry.nameA, entry.nameE);
    // After CopyNames the Arabic name is filled whichever box was used, so testing it alone is
    // enough. A one-word name stops here, before any look-up.
    if (!HasFirstAndLastName(entry.nameA))
        return PatientSaveVerdict::Refuse(MsgIncorrectName, PatientFocus::ArabicName);
    if (FileNumberNeedsCheck(entry) && host.FileNumberTaken(entry.fileId))
        return PatientSaveVerdict::Refuse(MsgEditorFileTaken, PatientFocus::None);
    if (!sameNameConfirmed(entry, host))
        return PatientSaveVerdict::Silent();
    // The editor only warns about a bad birth date and goes on with the save, where the
    // new-patient form refuses.
    if (entry.checkBirthDate && !Vel::IsValidIntDate(entry.birthDate))
        host.Notify(MsgNoBirthDate, PatientFocus::BirthDate);
    finish(entry, today);
    return PatientSaveVerdict::Go();
}

PatientSaveVerdict PatientRules::checkNewPatient(PatientEntry &entry, PatientSaveHost &host, QDate today)
{
    if (entry.nameA.trimmed().isEmpty() && entry.nameE.trimmed().isEmpty())
        return PatientSaveVerdict::Refuse(MsgIncorrectName, PatientFocus::ArabicName);
    CopyNames(entry.nameA, entry.nameE);
    // The number is looked up before the two-word test, so a taken number is reported ahead of a
    // one-word name.
    if (FileNumberNeedsCheck(entry) && host.FileNumberTaken(entry.fileId))
        return PatientSaveVerdict::Refuse(MsgNewFileTaken, PatientFocus::None);
    if (!HasFirstAndLastName(entry.nameA))
        return PatientSaveVerdict::Refuse(MsgIncorrectName, PatientFocus::ArabicName);
    if (!sameNameConfirmed(entry, host))
        return PatientSaveVerdict::Silent();
    if (entry.checkBirthDate && !Vel::IsValidIntDate(entry.birthDate))
        return PatientSaveVerdict::Refuse(MsgNoBirthDate, PatientFocus::BirthDate);
    // FileNumberNeedsCheck skips numbers below 1, so they pass the look-up above and are refused
    // only here.
    if (!entry.provisionalFileId && entry.fileId < 1)
        return PatientSaveVerdict::Refuse(MsgIncorrectFileType, PatientFocus::FileType);
    finish(entry, today);
    return PatientSaveVerdict::Go();
}

bool PatientRules::sameNameConfirmed(const PatientEntry &entry, PatientSaveHost &host)
{
    if (!entry.askAboutName)
        return true;
    const std::optional<SameNamePatient> same = host.PatientNamed(entry.nameA);
    if (!same)
        return true;
    // A No returns false, which the callers turn into a silent stop.
    return host.ConfirmSameName(QString::number(same->fileId), host.FileTypeName(same->fileType));
}

void PatientRules::finish(PatientEntry &entry, QDate today)
{
    entry.phone = CleanPhone(entry.phone);
    if (entry.birthDate > 0) {
        // With no usable birth date the age already in the entry stays as it is.
        if (const std::optional<int> age = AgeInYears(entry.birthDate, today))
            entry.age = *age;
    }
}

bool PatientRules::FileNumberNeedsCheck(const PatientEntry &entry)
{
    if (entry.provisionalFileId || entry.fileId < 1)
        return false;
    return !entry.storedFileId || *entry.storedFileId != entry.fileId;
}

void PatientRules::CopyNames(QString &nameA, QString &nameE)
{
    if (nameA.trimmed().isEmpty())
        nameA = nameE.trimmed();
    else if (nameE.trimmed().isEmpty())
        nameE = nameA.trimmed();
}

bool PatientRules::HasFirstAndLastName(QStringView name)
{
    // Only the blank separates words, and empty parts are dropped: two blanks between two names
    // still give 2, while a tab between them gives 1.
    return name.trimmed().split(u' ', Qt::SkipEmptyParts).size() >= 2;
}

QString PatientRules::CleanPhone(const QString &phone)
{
    QString cleaned = phone;
    KeepPhoneChars(cleaned);
    // Removing characters can leave blanks side by side, so this comes after the filter: "050 /
    // 123" becomes "050 123".
    return cleaned.simplified();
}

std::optional<int> PatientRules::AgeInYears(int birthDate, QDate today)
{
    const double born = AnyIntDateToDate(birthDate);
    if (born <= 0 || !today.isValid())
        return std::nullopt;
    // Rounding down drops a time of day from the birth value, so whole days are subtracted.
    const qint64 days = qint64(Vel::QDateToDateTime(today)) - qint64(std::floor(born));
    if (days <= 0)
        return 0;
    // Four such years are 1461 days, which keeps the sum in integers: 7305 days give 20, 7304 give
    // 19.
    return int(days * 4 / 1461); // whole years of 365.25 days
}

QString PatientRules::NormalClassNamesSql()
{
    return QStringLiteral("Select Class_id,name_a As NameA,name_e As NameE  From  CLasses where Company_id=0");
}

QString PatientRules::PatientRowSql(qint64 custId)
{
    return QStringLiteral("Select * From Customers Where Cust_id = ") + QString::number(custId);
}

QString PatientRules::SameNameSql(const QString &name)
{
    return QStringLiteral("Select Cust_name, File_id, File_type From Customers Where Cust_name=")
           + SqlText::quoted(name);
}

QString PatientRules::FileNumberCriteria(int fileId)
{
    return QStringLiteral("File_id=") + QString::number(fileId);
}
