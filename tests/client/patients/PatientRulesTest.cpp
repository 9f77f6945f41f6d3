// The patient forms' save checks without a window: each form's order of
// refusals, the names copied across and tested as copied, the file number
// checked only when it is not the patient's own, the duplicate question and
// what its No does, the birth-date setting, the phone cleaned and the age in
// 365.25-day years from a Gregorian or a Hijri birth date.
#include "client/patients/PatientRules.h"

#include "toolkit/core/HijriCalendar.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Stands in for the form and the database behind CheckSave: answers come from fields a test
// presets, and each call leaves its argument in a list. The verdict shows what was decided, the
// lists show what was asked on the way. The lists grow for as long as one host lives, so a test
// that reuses a host has to count cumulatively or clear them.
class FakeHost : public PatientSaveHost
{
public:
    std::vector<int> takenNumbers;
    std::optional<SameNamePatient> sameName;
    // No is the default, so a host given a sameName declines the duplicate question until a test
    // sets this.
    bool answerYes = false;

    std::vector<int> numbersAsked;
    std::vector<QString> namesAsked;
    std::vector<QString> questions;
    std::vector<int> notified;

    // The number is recorded before the lookup, so a free number leaves a trace too and an empty
    // numbersAsked proves that the check was skipped.
    bool FileNumberTaken(int fileId) override
    {
        numbersAsked.push_back(fileId);
        return std::find(takenNumbers.begin(), takenNumbers.end(), fileId) != takenNumbers.end();
    }
    // Gives the same preset answer for every name. Which name was really looked up can be seen in
    // namesAsked alone.
    std::optional<SameNamePatient> PatientNamed(const QString &name) override
    {
        namesAsked.push_back(name);
        return sameName;
    }
    QString FileTypeName(int fileType) override { return QStringLiteral("Type %1").arg(fileType); }
    bool ConfirmSameName(const QString &fileId, const QString &fileTypeName) override
    {
        questions.push_back(fileId + QStringLiteral(" / ") + fileTypeName);
        return answerYes;
    }
    // The focus is dropped; tests compare the message number, which is the same numbering as in
    // the verdict.
    void Notify(int message, PatientFocus) override { notified.push_back(message); }
};

// A fixed day keeps the expected ages from changing with the clock. It lies one day before the
// 36th birthday of the birth date 19900615 used below.
const QDate Today(2026, 6, 14);

// fromUtf8 is needed for the Arabic literals. askAboutName is switched on so that CheckSave
// reaches the duplicate lookup; the other fields keep PatientEntry's defaults.
PatientEntry newEntry(const char *nameA, const char *nameE)
{
    PatientEntry e;
    e.nameA = QString::fromUtf8(nameA);
    e.nameE = QString::fromUtf8(nameE);
    e.askAboutName = true;
    return e;
}

// The rows below fill this by position, so the order of the fields must match them. taken goes to
// the host, the fields before and after it to the entry, and the last two are the expected
// verdict.
struct RefusalCase
{
    const char *what;
    PatientForm form;
    const char *nameA, *nameE;
    int fileId;
    std::vector<int> taken;
    bool checkBirthDate;
    int message;
    PatientFocus focus;
};

TEST(PatientRules, RefusalsInEachFormsOrder)
{
    using F = PatientForm;
    using P = PatientFocus;
    // Some rows break two rules at once to make the order visible: "Salem" with the taken number 7
    // gives message 1 in the editor, where the name comes first, and message 7 in the new form,
    // where the number does.
    const RefusalCase cases[] = {
        {"both names blank", F::Editor, "  ", " ", 0, {}, false, 1, P::ArabicName},
        {"one word with blanks around it", F::Editor, "  Salem  ", "", 0, {}, false, 1, P::ArabicName},
        {"an English name of one word, copied", F::Editor, "", "Salem", 0, {}, false, 1, P::ArabicName},
        {"editor: the name before the file number", F::Editor, "Salem", "", 7, {7}, false, 1, P::ArabicName},
        {"editor: typed number in use", F::Editor, "Salem Omar", "", 7, {7}, false, 6, P::None},
        {"new form: the file number before the name", F::NewPatient, "Salem", "", 7, {7}, false, 7, P::None},
        {"new form: one word", F::NewPatient, "Salem", "", 8, {7}, false, 1, P::ArabicName},
        {"new form: birth date required", F::NewPatient, "Salem Omar", "", 8, {}, true, 4, P::BirthDate},
        {"new form: number below 1", F::NewPatient, "Salem Omar", "", 0, {}, false, 5, P::FileType},
        {"new form: negative number", F::NewPatient, "Salem Omar", "", -4, {}, false, 5, P::FileType},
    };
    // Each row gets its own host and entry, because CheckSave writes into the entry and the host
    // remembers its calls.
    for (const RefusalCase &c : cases) {
        FakeHost host;
        host.takenNumbers = c.taken;
        PatientEntry e = newEntry(c.nameA, c.nameE);
        e.fileId = c.fileId;
        e.checkBirthDate = c.checkBirthDate;
        const PatientSaveVerdict v = PatientRules::CheckSave(c.form, e, host, Today);
        EXPECT_FALSE(v.proceed) << c.what;
        EXPECT_EQ(v.message, c.message) << c.what;
        EXPECT_EQ(v.focus, c.focus) << c.what;
        EXPECT_TRUE(host.questions.empty()) << c.what;
    }
}

TEST(PatientRules, NamesAreCopiedAcrossAndAnEnglishNameAloneIsTestedAsTheArabicOne)
{
    FakeHost host;
    PatientEntry e = newEntry("", "  John Smith ");
    ASSERT_TRUE(PatientRules::CheckSave(PatientForm::Editor, e, host, Today).proceed);
    EXPECT_EQ(e.nameA, QStringLiteral("John Smith"));
    // Comparing with a one-element list checks two things: there was a single lookup, and it used
    // the trimmed copy, not the empty Arabic name or the text with its blanks.
    EXPECT_EQ(host.namesAsked, std::vector<QString>{QStringLiteral("John Smith")});

    PatientEntry f = newEntry("سالم عمر", "");
    f.fileId = 58;
    // Marks 58 as the form's own proposal and not a typed number. The number is still needed,
    // since the new form refuses anything below 1.
    f.provisionalFileId = true;
    ASSERT_TRUE(PatientRules::CheckSave(PatientForm::NewPatient, f, host, Today).proceed);
    EXPECT_EQ(f.nameE, QStringLiteral("سالم عمر"));
}

TEST(PatientRules, TheFileNumberIsCheckedOnlyWhenItIsNotThePatientsOwn)
{
    // stored is the number the patient already has, nullopt for a new patient. asked tells whether
    // the host must be asked about fileId.
    struct Case
    {
        const char *what;
        int fileId;
        std::optional<int> stored;
        bool provisional;
        bool asked;
    } const cases[] = {
        {"new patient, typed number", 42, std::nullopt, false, true},
        {"existing patient, own number unchanged", 42, 42, false, false},
        {"existing patient, number changed", 43, 42, false, true},
        {"editor's automatic number, taken at save", 0, std::nullopt, false, false},
        {"new form's proposed number left as it is", 42, std::nullopt, true, false},
    };
    // No number is taken in any row, so all of them proceed and the rows differ just in what
    // numbersAsked holds.
    for (const Case &c : cases) {
        FakeHost host;
        PatientEntry e = newEntry("Salem Omar", "");
        e.fileId = c.fileId;
        e.storedFileId = c.stored;
        e.provisionalFileId = c.provisional;
        EXPECT_TRUE(PatientRules::CheckSave(PatientForm::Editor, e, host, Today).proceed) << c.what;
        EXPECT_EQ(host.numbersAsked, c.asked ? std::vector<int>{c.fileId} : std::vector<int>{}) << c.what;
    }
}

TEST(PatientRules, TheDuplicateNameQuestion)
{
    // No stops the save silently; Yes goes on; not asked once the form saved.
    FakeHost host;
    // File number 17 of file type 3, which the host's type name turns into the question "17 / Type
    // 3".
    host.sameName = SameNamePatient{17, 3};
    PatientEntry e = newEntry("O'Brien Smith", "");
    e.phone = QStringLiteral(" 055 12");
    PatientSaveVerdict v = PatientRules::CheckSave(PatientForm::Editor, e, host, Today);
    EXPECT_FALSE(v.proceed);
    EXPECT_EQ(v.message, 0);
    EXPECT_EQ(host.questions, std::vector<QString>{QStringLiteral("17 / Type 3")});
    // The phone is cleaned after the question, so a declined save leaves the typed text untouched
    // for the user to go on with.
    EXPECT_EQ(e.phone, QStringLiteral(" 055 12")) << "the input stays as it was";

    host.answerYes = true;
    // The same entry now goes through the new form, which needs a file number of at least 1.
    e.fileId = 12;
    EXPECT_TRUE(PatientRules::CheckSave(PatientForm::NewPatient, e, host, Today).proceed);
    // The count runs over both calls: one question answered No, one answered Yes.
    EXPECT_EQ(host.questions.size(), 2u);

    // With the flag off even the lookup is skipped: namesAsked stays at 2 along with the
    // questions.
    e.askAboutName = false;
    EXPECT_TRUE(PatientRules::CheckSave(PatientForm::Editor, e, host, Today).proceed);
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.namesAsked.size(), 2u);
}

TEST(PatientRules, TheEditorOnlyWarnsAboutAMissingBirthDate)
{
    FakeHost host;
    PatientEntry e = newEntry("Salem Omar", "");
    e.checkBirthDate = true;
    // In the editor message 4 goes out through Notify and the save proceeds; in the new form the
    // same number comes back as a refusal.
    EXPECT_TRUE(PatientRules::CheckSave(PatientForm::Editor, e, host, Today).proceed);
    EXPECT_EQ(host.notified, std::vector<int>{4});

    e.birthDate = 19900615;
    e.fileId = 3;
    // The host still holds the 4 from the editor's call, which would hide whether the new form
    // notified anything.
    host.notified.clear();
    EXPECT_TRUE(PatientRules::CheckSave(PatientForm::NewPatient, e, host, Today).proceed);
    EXPECT_TRUE(host.notified.empty());
}

TEST(PatientRules, ASaveCleansThePhoneAndComputesTheAge)
{
    FakeHost host;
    PatientEntry e = newEntry("Salem Omar", "");
    // Brackets and the letter are dropped, each run of blanks shrinks to one, the ends are
    // trimmed, and the plus and the hyphen stay: "+966 55 123-4567".
    e.phone = QStringLiteral("  +966 (55)  123-4567 x ");
    e.birthDate = 19900615;
    // A wrong typed age that the birth date must overwrite.
    e.age = 99;
    ASSERT_TRUE(PatientRules::CheckSave(PatientForm::Editor, e, host, Today).proceed);
    EXPECT_EQ(e.phone, QStringLiteral("+966 55 123-4567"));
    EXPECT_EQ(e.age, 35);

    PatientEntry typedAge = newEntry("Salem Omar", "");
    typedAge.age = 40;
    ASSERT_TRUE(PatientRules::CheckSave(PatientForm::Editor, typedAge, host, Today).proceed);
    EXPECT_EQ(typedAge.age, 40) << "no birth date keeps the typed age";
}

TEST(PatientRules, AgeInWholeYearsOf365AndAQuarterDays)
{
    int day = 15, month = 6, year = 1990;
    // Converts the three variables in place, so the line below packs the Hijri date in the same
    // yyyymmdd form as the Gregorian one.
    Vel::GregorianToHijri(day, month, year);
    const int hijriBirth = year * 10000 + month * 100 + day;
    ASSERT_GE(year, 1400);
    // Both numbers name the same day, so each expectation must hold whichever calendar the birth
    // date was written in.
    for (const int birth : {19900615, hijriBirth}) {
        // From 15 June 1990 to 14 June 2026 is 13148 days; divided by 365.25 that is 35.997, cut
        // to 35. One day later 13149 / 365.25 is exactly 36.
        EXPECT_EQ(PatientRules::AgeInYears(birth, QDate(2026, 6, 14)), 35) << birth;
        EXPECT_EQ(PatientRules::AgeInYears(birth, QDate(2026, 6, 15)), 36) << birth;
        EXPECT_EQ(PatientRules::AgeInYears(birth, QDate(2026, 6, 16)), 36) << birth;
        EXPECT_EQ(PatientRules::AgeInYears(birth, QDate(1990, 6, 15)), 0) << birth;
    }
    EXPECT_EQ(PatientRules::AgeInYears(20300101, QDate(2026, 6, 14)), 0) << "a birth date after today";
    // 31 February is no date, and like 0 it gives no age at all, which callers can tell from the
    // age 0 of a newborn or of a future date.
    EXPECT_EQ(PatientRules::AgeInYears(20230231, QDate(2026, 6, 14)), std::nullopt);
    EXPECT_EQ(PatientRules::AgeInYears(0, QDate(2026, 6, 14)), std::nullopt);
}

TEST(PatientRules, SmallRules)
{
    EXPECT_TRUE(PatientRules::HasFirstAndLastName(u"Salem Omar"));
    // Blanks around and between the words do not count as words, so three blanks in the middle
    // still separate just two names.
    EXPECT_TRUE(PatientRules::HasFirstAndLastName(u" سالم   عمر "));
    EXPECT_FALSE(PatientRules::HasFirstAndLastName(u"  Salem "));
    EXPECT_FALSE(PatientRules::HasFirstAndLastName(u""));

    // One above the number passed in; starting from 0 this gives 1, the lowest number the new form
    // accepts.
    EXPECT_EQ(PatientRules::ProvisionalFileId(0), 1);
    EXPECT_EQ(PatientRules::ProvisionalFileId(41), 42);
}

TEST(PatientRules, TheSameNameQueryTakesTheTypedNameOnlyAsAQuotedLiteral)
{
    struct Case
    {
        const char *typed;
        const char *literal;
    };
    const Case cases[] = {
        {"Salem Omar", "'Salem Omar'"},
        {"O'Brien Smith", "'O''Brien Smith'"},
        {"x' Or '1'='1", "'x'' Or ''1''=''1'"},
        {"a'; Delete From Customers; --", "'a''; Delete From Customers; --'"},
        {"سالم عمر", "'سالم عمر'"},
    };
    // The whole statement is compared, so nothing but the doubling of apostrophes may change the
    // typed text. "O'Brien" becomes 'O''Brien', and a semicolon or a double hyphen stays inside
    // the literal as plain characters.
    for (const Case &c : cases)
        EXPECT_EQ(PatientRules::SameNameSql(QString::fromUtf8(c.typed)),
                  QStringLiteral("Select Cust_name, File_id, File_type From Customers Where Cust_name=")
                      + QString::fromUtf8(c.literal))
            << c.typed;
}

} // namespace
