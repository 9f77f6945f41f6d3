// The decisions of the two patient forms that need no window: the checks a
// save runs, in each form's own order, the copying of one name into the
// other, the two-word rule, the cleaning of the phone text, the age from a
// birth date of either calendar, and the new form's provisional file number.
//
// A save asks the screen for what only the server knows (is a file number
// taken, is there a patient of the same name) and for the one question it
// may put to the user, through PatientSaveHost. The checks answer a verdict:
// go on with the save, or stop, with the message to show and the box to
// focus, or silently when the user answered No.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// The two forms, whose checks differ in order and in their message numbers.
enum class PatientForm { Editor, NewPatient };

// The box a refusal sends the focus to.
enum class PatientFocus { None, ArabicName, BirthDate, FileType };

// What the screen holds when the user saves.
struct PatientEntry
{
    QString nameA;
    QString nameE;
    int fileId = 0; // the number in the file number box
    std::optional<int> storedFileId; // its stored value; none for a new row
    // The new form still shows the number it proposed: the server takes the
    // next free one at the save instead, and nothing needs checking.
    bool provisionalFileId = false;
    // Ask the duplicate-name question: the editor on a new patient before
    // its first save, the new form always.
    bool askAboutName = false;
    int birthDate = 0;
    QString phone;
    int age = 0;
    bool checkBirthDate = false; // setting CheckBirthDate
};

// A patient of the same Arabic name, as the duplicate question names him.
struct SameNamePatient
{
    int fileId = 0;
    int fileType = 0;
};

// What the checks ask of the screen. The look-ups may raise (a failed call
// ends the save as any other error does).
class PatientSaveHost
{
public:
    virtual ~PatientSaveHost() = default;
    // True when a patient of any file type has the number.
    virtual bool FileNumberTaken(int fileId) = 0;
    // The first patient whose Arabic name is exactly `name`, when there is one.
    virtual std::optional<SameNamePatient> PatientNamed(const QString &name) = 0;
    // The file type's name in the interface language.
    virtual QString FileTypeName(int fileType) = 0;
    // Asks message 3 with its two values filled, No the default; true on Yes.
    virtual bool ConfirmSameName(const QString &fileId, const QString &fileTypeName) = 0;
    // Shows a message of the form's table without ending the save.
    virtual void Notify(int message, PatientFocus focus) = 0;
};

struct PatientSaveVerdict
{
    bool proceed = true;
    int message = 0; // of the form's table; 0 stops without a message
    PatientFocus focus = PatientFocus::None;

    static PatientSaveVerdict Go() { return {}; }
    static PatientSaveVerdict Refuse(int message, PatientFocus focus) { return {false, message, focus}; }
    static PatientSaveVerdict Silent() { return {false, 0, PatientFocus::None}; }
};

class PatientRules
{
public:
    // Message numbers of the forms' tables.
    enum Message {
        MsgIncorrectName = 1,
        MsgNameColumn = 2,
        MsgSameName = 3,
        MsgNoBirthDate = 4,
        MsgIncorrectFileType = 5, // the new form's refusal of a file number below 1
        MsgEditorFileTaken = 6,
        MsgNewFileTaken = 7,
    };

    // Runs the form's checks in its order on `entry`. On the way the names
    // are copied across, and when the save may go on the phone is cleaned
    // and the age computed from the birth date (today by `today`).
    static PatientSaveVerdict CheckSave(PatientForm form, PatientEntry &entry, PatientSaveHost &host,
                                        QDate today = QDate::currentDate());

    // A blank name takes the other (trimmed) one.
    static void CopyNames(QString &nameA, QString &nameE);
    // At least two blank-separated words.
    static bool HasFirstAndLastName(QStringView name);
    // Trimmed, runs of blanks closed up, only blanks, "+", "-" and digits kept.
    static QString CleanPhone(const QString &phone);

    // Whole 365.25-day years from the birth date, Gregorian or Hijri, to
    // `today`. None for a date that is no real day; 0 for a birth date after
    // today.
    static std::optional<int> AgeInYears(int birthDate, QDate today = QDate::currentDate());

    // The file number the new form shows until its save: the largest over
    // all file types plus one (1 for none).
    static int ProvisionalFileId(int largestFileId) { return largestFileId < 1 ? 1 : largestFileId + 1; }
    // Whether the file number box's value must be checked against the other
    // patients: a number of 1 or more that is not the patient's own stored one.
    static bool FileNumberNeedsCheck(const PatientEntry &entry);

    // The forms' queries: the class list of the normal patients, the
    // patient's row, the patients of a name (the name quoted as typed), and
    // the criteria of a file number's patients.
    static QString NormalClassNamesSql();
    static QString PatientRowSql(qint64 custId);
    static QString SameNameSql(const QString &name);
    static QString FileNumberCriteria(int fileId);

private:
    static PatientSaveVerdict checkEditor(PatientEntry &entry, PatientSaveHost &host, QDate today);
    static PatientSaveVerdict checkNewPatient(PatientEntry &entry, PatientSaveHost &host, QDate today);
    static bool sameNameConfirmed(const PatientEntry &entry, PatientSaveHost &host);
    static void finish(PatientEntry &entry, QDate today);
};
