/*
 * Checks how report templates are found, loaded and given their printer, paper size, common
 * variables and logo. Most tests build a Fixture, write small templates into its temporary reports
 * folder, call a loader function with the Fixture's environment, and then look at the result, the
 * error text and the state of the Report. Language, clock, printer list and error display are
 * callbacks in that environment, so a test changes them without touching the machine's own
 * settings. The logo test at the end works differently: it goes through ProgramHome and the
 * settings file found there.
 */
#include "client/core/ReportLoader.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives each test its own reports folder and environment. The callbacks for language and errors
// hold a pointer to this object, so a Fixture must stay where it was built: a copy's callbacks
// would still use the members of the first one.
struct Fixture
{
    testsupport::TempHome home;
    QStringList shown;
    bool arabic = false;
    ReportEnvironment env;

    Fixture()
    {
        env.reportsPath = home.path() + QStringLiteral("/Reports/");
        // write() doesn't create the folder, so it has to exist before the first template is
        // written.
        QDir().mkpath(env.reportsPath);
        // Reads the member at the time of the call, which lets a test set fx.arabic after the
        // Fixture is built.
        env.arabic = [this] { return arabic; };
        env.appName = QStringLiteral("HalvoranClient");
        env.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30)); };
        // The order matters to the printer test, which picks by index from zero: 0 is Front, 1 is
        // Receipts, 2 is Office.
        env.printers = [] {
            return QStringList{QStringLiteral("Front"), QStringLiteral("Receipts"), QStringLiteral("Office")};
        };
        env.showError = [this](const QString &text) { shown << text; };
    }

    // The default template prints a single text, the FirmName variable, which is enough for tests
    // that care about the file name or the variables. A failed ASSERT here leaves just this
    // function; the calling test goes on. The file is closed when f goes out of scope, so its
    // content is on disk before the loader reads it.
    void write(const QString &file,
               const QByteArray &json =
                   R"({"bands": [{"type": "summary", "height": 5, "objects": [{"text": "[FirmName]"}]}]})")
    {
        QFile f(env.reportsPath + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
};

// One row of the template choice table: which files exist, how the report is asked for, and which
// file must win.
struct ChoiceCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *label;
    bool withPaper;
    // As the cases show, 1 asks for the plain file, 2 for the English variant, and 0 lets the
    // language decide: English takes the variant, Arabic the plain file.
    int kind;
    bool arabic;
    std::vector<const char *> files;
    const char *loaded; // nullptr: the load fails
};

class TemplateChoice : public ::testing::TestWithParam<ChoiceCase>
{};

// Runs one row of the table through either loader. The printer index is -1 in both calls, so the
// choice of printer can't affect the outcome.
TEST_P(TemplateChoice, LoadsTheVariantOrThePlainTemplate)
{
    const ChoiceCase &c = GetParam();
    Fixture fx;
    fx.arabic = c.arabic;
    for (const char *f : c.files)
        fx.write(QString::fromLatin1(f));
    Report rep;
    QString error;
    const bool ok = c.withPaper ? LoadReportWithPaper(rep, QStringLiteral("503"), 1, 8, 12, -1, c.kind, &error, fx.env)
                                : LoadReport(rep, QStringLiteral("503"), -1, c.kind, &error, fx.env);
    if (!c.loaded) {
        EXPECT_FALSE(ok);
        // The message names the report by its path without suffix or extension, ending in
        // "/Reports/503", since more than one file may have been tried.
        const QString expected =
            (c.arabic ? QStringLiteral("لم يمكن تحميل ملف التقرير.") : QStringLiteral("Can't load report file."))
            + u'\n' + fx.env.reportsPath + QStringLiteral("503");
        EXPECT_EQ(error, expected);
        // The same text goes to the caller's error string and to the user, and it is shown exactly
        // once.
        EXPECT_EQ(fx.shown, QStringList{expected});
        // A failed load must leave the report untouched: no variables set and no template held.
        EXPECT_TRUE(rep.variables().empty());
        EXPECT_FALSE(rep.isLoaded());
        return;
    }
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(QFileInfo(rep.fileName()).fileName(), QString::fromLatin1(c.loaded));
    EXPECT_TRUE(fx.shown.isEmpty());
    // The Fixture leaves the firm name unset, so this checks that the variable exists, not what it
    // holds.
    EXPECT_FALSE(rep.variable(QStringLiteral("FirmName")).isNull());
}

// LoadReport looks for the variant as 503_e.json, LoadReportWithPaper as 503e.json, and each
// ignores the other's spelling. PaperVariantIgnoresUnderscoreFile shows both rules: kind 2 wants
// 503e.json, finds only 503_e.json beside the plain file, and ends up with 503.json. The fallback
// runs one way, from variant to plain, so PlainKindWithoutPlainFile fails although 503_e.json is
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateChoice,
    ::testing::Values(
        ChoiceCase{"PlainKindInEnglish", false, 1, false, {"503.json", "503_e.json"}, "503.json"},
        ChoiceCase{"EnglishKindInArabic", false, 2, true, {"503.json", "503_e.json"}, "503_e.json"},
        ChoiceCase{"LanguageKindInEnglish", false, 0, false, {"503.json", "503_e.json"}, "503_e.json"},
        ChoiceCase{"LanguageKindInArabic", false, 0, true, {"503.json", "503_e.json"}, "503.json"},
        ChoiceCase{"EnglishMissingFallsBack", false, 0, false, {"503.json"}, "503.json"},
        ChoiceCase{"OnlyEnglishExists", false, 2, false, {"503_e.json"}, "503_e.json"},
        ChoiceCase{"PaperVariantHasNoUnderscore", true, 0, false, {"503.json", "503_e.json", "503e.json"}, "503e.json"},
        ChoiceCase{"PaperVariantIgnoresUnderscoreFile", true, 2, true, {"503.json", "503_e.json"}, "503.json"},
        ChoiceCase{"PaperPlainInArabic", true, 0, true, {"503.json", "503e.json"}, "503.json"},
        ChoiceCase{"NothingThere", false, 0, false, {}, nullptr},
        ChoiceCase{"NothingThereInArabic", true, 0, true, {}, nullptr},
        ChoiceCase{"PlainKindWithoutPlainFile", false, 1, true, {"503_e.json"}, nullptr}),
    [](const auto &info) { return std::string(info.param.label); });

// The JSON itself is valid but the expression "[1 +]" is incomplete, and that must already fail at
// load, not later in prepare(). The caller passes no error string here, yet the user still gets
// the message. The detail stays in the report's errorText(), which counts bands and objects from
// one.
TEST(ReportLoader, AMalformedTemplateIsALoadErrorWithoutVariables)
{
    Fixture fx;
    fx.write(QStringLiteral("503.json"), R"({"bands": [{"type": "summary", "objects": [{"text": "[1 +]"}]}]})");
    Report rep;
    EXPECT_FALSE(LoadReport(rep, QStringLiteral("503"), 0, 1, nullptr, fx.env));
    ASSERT_EQ(fx.shown.size(), 1);
    EXPECT_TRUE(fx.shown.front().startsWith(QLatin1String("Can't load report file.")));
    EXPECT_TRUE(rep.variables().empty());
    EXPECT_TRUE(rep.errorText().contains(QLatin1String("band 1, object 1")));
}

// The English user log is eUserLog.json, with the letter in front, and the Arabic one is
// UserLog.json. Neither language accepts the other's file, so a missing template gives false even
// when its counterpart exists.
TEST(ReportLoader, UserLogTemplateTakesTheEPrefixWithoutFallBack)
{
    struct Case
    {
        bool arabic;
        const char *file;
        bool loads;
    };
    const Case cases[] = {{false, "eUserLog.json", true},
                          {false, "UserLog.json", false},
                          {false, "UserLog_e.json", false},
                          {true, "UserLog.json", true},
                          {true, "eUserLog.json", false}};
    for (const Case &c : cases) {
        Fixture fx;
        fx.arabic = c.arabic;
        fx.write(QString::fromLatin1(c.file));
        Report rep;
        EXPECT_EQ(LoadUserLogReport(rep, fx.env), c.loads) << c.file << " arabic " << c.arabic;
        EXPECT_EQ(UserLogReportPath(fx.env),
                  fx.env.reportsPath + (c.arabic ? QString() : QStringLiteral("e")) + QStringLiteral("UserLog.json"));
        // This loader reports failure through its return value alone, and it sets no common
        // variables even when it succeeds.
        EXPECT_TRUE(fx.shown.isEmpty());
        EXPECT_TRUE(rep.variables().empty());
    }
}

// The two loaders differ on an index past the end: with three printers, 99 makes LoadReport take
// the first one, Front, while LoadReportWithPaper fails and names the index in its error. An index
// of -1 leaves the printer name empty in both.
TEST(ReportLoader, PrinterByIndexWithTheFirstPrinterPastTheEnd)
{
    struct Case
    {
        bool withPaper;
        int index;
        bool ok;
        const char *printer;
    };
    const Case cases[] = {{false, 1, true, "Receipts"}, {false, 99, true, "Front"}, {false, -1, true, ""},
                          {true, 2, true, "Office"},    {true, 99, false, ""},      {true, -1, true, ""}};
    for (const Case &c : cases) {
        Fixture fx;
        fx.write(QStringLiteral("405.json"));
        Report rep;
        QString error;
        const bool ok = c.withPaper
                            ? LoadReportWithPaper(rep, QStringLiteral("405"), 0, 8, 12, c.index, 1, &error, fx.env)
                            : LoadReport(rep, QStringLiteral("405"), c.index, 1, &error, fx.env);
        EXPECT_EQ(ok, c.ok) << c.index;
        EXPECT_EQ(rep.printerName(), QString::fromLatin1(c.printer)) << c.index;
        // Variables are filled exactly when the load succeeds, so a rejected printer index must
        // leave them empty as well.
        EXPECT_EQ(rep.variables().empty(), !c.ok) << c.index;
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QLatin1String("99"))) << error.toStdString();
        }
    }
    // With no printers at all there is no first one to fall back to; the load still succeeds and
    // the name stays empty.
    Fixture none;
    none.env.printers = [] { return QStringList(); };
    none.write(QStringLiteral("405.json"));
    Report rep;
    EXPECT_TRUE(LoadReport(rep, QStringLiteral("405"), 3, 1, nullptr, none.env));
    EXPECT_TRUE(rep.printerName().isEmpty());
}

// The sizes 8 and 12 are given in centimetres and kept in millimetres, as 80 x 120. Orientation 1
// means landscape: the layout keeps the paper size as given with a flag beside it, and the sides
// are swapped only in the prepared page, 120 x 80.
TEST(ReportLoader, PaperSizeInCentimetresAndOrientation)
{
    Fixture fx;
    fx.write(QStringLiteral("503.json"));
    Report rep;
    ASSERT_TRUE(LoadReportWithPaper(rep, QStringLiteral("503"), 1, 8, 12, -1, 0, nullptr, fx.env));
    EXPECT_TRUE(rep.layout().page.landscape);
    EXPECT_EQ(rep.layout().page.paper, QSizeF(80, 120));
    ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
    EXPECT_EQ(rep.prepared().pages.front().size, QSizeF(120, 80));
}

// Pins the full list of names, values and their order. Templates refer to these variables by name,
// so the odd spellings are part of the contract.
TEST(ReportLoader, SetsTheCommonVariablesInOrder)
{
    Fixture fx;
    ReportFirmData &f = fx.env.firm;
    f.FirmName = QStringLiteral("Dr. Ali's Clinic");
    f.Address = QStringLiteral("King Road");
    f.Phone = QStringLiteral("0112345");
    f.Fax = QStringLiteral("0116789");
    // The arrays count from 0 but the variable names from 1, so CRFooter[0] must come out as
    // CRFooter1.
    for (int i = 0; i < 5; ++i) {
        f.CRFooter[i] = QStringLiteral("cr%1").arg(i + 1);
        f.DebFooter[i] = QStringLiteral("db%1").arg(i + 1);
    }
    f.VatNumber = QStringLiteral("300123");
    f.Build_No = QStringLiteral("12");
    f.street_Name = QStringLiteral("Olaya");
    f.District = QStringLiteral("North");
    f.City = QStringLiteral("Riyadh");
    f.Country = QStringLiteral("SA");
    f.Postal_code = QStringLiteral("11564");
    f.Aditional_No = QStringLiteral("7788");
    f.CommCertificate = QStringLiteral("CR-9");
    f.Tax_Ratio = Currency(15);
    f.TimeAM_PM = true;
    Report rep;
    SetReportVariables(rep, fx.env);

    // Each value is a quoted text expression, with an apostrophe inside it doubled: Dr. Ali's
    // becomes 'Dr. Ali''s'. Even the tax ratio is quoted text. The comparison is on a vector of
    // pairs, so an extra, missing or moved entry fails too.
    const std::vector<std::pair<QString, QString>> expected = {{"FirmName", "'Dr. Ali''s Clinic'"},
                                                               {"FirmName_", "'Dr. Ali''s Clinic'"},
                                                               {"_FirmName", "'Dr. Ali''s Clinic'"},
                                                               {"Address", "'King Road'"},
                                                               {"_Address", "'King Road'"},
                                                               {"Address_", "'King Road'"},
                                                               {"Phone", "'Phone: 0112345  Fax: 0116789'"},
                                                               {"_Phone", "'Phone: 0112345  Fax: 0116789'"},
                                                               {"Phone_", "'Phone: 0112345  Fax: 0116789'"},
                                                               {"AppName", "'HalvoranClient'"},
                                                               {"_AppName", "'HalvoranClient'"},
                                                               {"AppName_", "'HalvoranClient'"},
                                                               {"CRFooter1", "'cr1'"},
                                                               {"CRFooter2", "'cr2'"},
                                                               {"CRFooter3", "'cr3'"},
                                                               {"CRFooter4", "'cr4'"},
                                                               {"CRFooter5", "'cr5'"},
                                                               {"DebFooter1", "'db1'"},
                                                               {"DebFooter2", "'db2'"},
                                                               {"DebFooter3", "'db3'"},
                                                               {"DebFooter4", "'db4'"},
                                                               {"DebFooter5", "'db5'"},
                                                               {"VatNo", "'300123'"},
                                                               {"TaxNo", "'300123'"},
                                                               {"Build_No", "'12'"},
                                                               {"street_Name", "'Olaya'"},
                                                               {"District", "'North'"},
                                                               {"City", "'Riyadh'"},
                                                               {"Country", "'SA'"},
                                                               {"Postal_code", "'11564'"},
                                                               {"Aditional_No", "'7788'"},
                                                               {"PrintDate", "'05/03/2024 02:30p'"},
                                                               {"CommCertificate", "'CR-9'"},
                                                               {"Tax_Ratio", "'15'"}};
    EXPECT_EQ(rep.variables(), expected);

    // The quoted firm name reads back whole in a template.
    fx.write(QStringLiteral("1.json"));
    // The default template holds nothing but [FirmName], so the page must have exactly one text,
    // with the outer quotes gone and the doubled apostrophe single again.
    ASSERT_TRUE(LoadReport(rep, QStringLiteral("1"), -1, 1, nullptr, fx.env));
    ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
    EXPECT_EQ(rep.prepared().pages.front().texts(), QStringList{QStringLiteral("Dr. Ali's Clinic")});
}

// Covers the two values that are composed, not copied from the firm data: the print date and the
// phone line.
TEST(ReportLoader, PrintDateAndPhoneLineFollowTheLanguageAndTheClockSetting)
{
    // The day in the working calendar's one form, dd/mm/yyyy, as the screens show it.
    struct Case
    {
        bool arabic;
        bool ampm;
        int hour;
        bool hijri;
        const char *printDate;
    };
    // The 12-hour form keeps two digits and adds one letter, taken from the language: 14:30 gives
    // 02:30p in English and 02:30م in Arabic. With UseHijri the same day, 5 March 2024, becomes
    // 25/08/1445, still day first.
    const Case cases[] = {{false, true, 14, false, "'05/03/2024 02:30p'"},
                          {true, true, 14, false, "'05/03/2024 02:30م'"},
                          {false, false, 14, false, "'05/03/2024 14:30'"},
                          {false, true, 9, false, "'05/03/2024 09:30a'"},
                          {false, false, 14, true, "'25/08/1445 14:30'"}};
    for (const Case &c : cases) {
        Fixture fx;
        fx.arabic = c.arabic;
        fx.env.firm.TimeAM_PM = c.ampm;
        fx.env.firm.UseHijri = c.hijri;
        fx.env.now = [h = c.hour] { return QDateTime(QDate(2024, 3, 5), QTime(h, 30)); };
        Report rep;
        SetReportVariables(rep, fx.env);
        EXPECT_EQ(rep.variable(QStringLiteral("PrintDate")), QString::fromUtf8(c.printDate));
    }
    struct Phone
    {
        const char *phone;
        const char *fax;
        bool arabic;
        const char *line;
    };
    // A part without a number drops its label as well, and a phone of blanks counts as empty. Two
    // spaces separate the parts when both are present; with neither, the line is empty.
    const Phone phones[] = {{"", "0116", false, "Fax: 0116"},
                            {"  ", "0116", true, "فاكس: 0116"},
                            {"0112", "", false, "Phone: 0112"},
                            {"0112", "0116", true, "هاتف: 0112  فاكس: 0116"},
                            {"", "", false, ""}};
    for (const Phone &p : phones)
        EXPECT_EQ(ReportPhoneLine(QString::fromUtf8(p.phone), QString::fromUtf8(p.fax), p.arabic),
                  QString::fromUtf8(p.line));
}

} // namespace

namespace {

// Checks the logo path with and without an entry in the settings file. The program home must be
// set first, because that is where the settings file is looked up.
TEST(ReportLoader, LogoComesFromTheClientSettingsFile)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    Report rep;
    ApplyReportLogo(rep);
    // The default "unset" tells a missing entry from an empty one: without a logo setting, picture
    // 100 must still be present, with an empty path.
    EXPECT_EQ(rep.context().taggedPictures.value(100, QStringLiteral("unset")), QString());
    ASSERT_TRUE(
        IniFile(ProgramHome::iniFile())
            .writeText(QStringLiteral("Logo"), QStringLiteral("LogoPath"), QStringLiteral("  C:/Logos/clinic.png ")));
    // A second call on the same report must read the setting again and replace the empty path,
    // with the blanks around the value trimmed.
    ApplyReportLogo(rep);
    EXPECT_EQ(rep.context().taggedPictures.value(100), QStringLiteral("C:/Logos/clinic.png"));
}

} // namespace
