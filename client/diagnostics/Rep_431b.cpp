// The culture-sensitivity result sheet.
#include "client/diagnostics/Rep_431b.h"

#include "client/diagnostics/DiagnosticsPrintQueries.h"
#include "client/diagnostics/AnalysisRules.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <QHash>

namespace {

// The slots of cds1 are as long as what fills them: the catalogue's item
// names and Test_Result.
constexpr int slotLength = 200;

// Prints a culture-sensitivity sheet as a master with tests as detail. run first reads the culture
// and sensitivity rows of the whole analysis into two lookups keyed by test, then opens the tests,
// whose calculated fields read those lookups. Each move to another test calls fillLines, which
// filters both row sets to that test and rebuilds cds1, so the layout sees only the current test's
// data.
class TRep431b : public TDiagnosticsPrint
{
public:
    TRep431b()
    {
        addPatientTexts(DbA, QStringLiteral("Deleted Status"), QStringLiteral("agestr"), false);
        // The first letter picks the length: CultureText gets 32000 characters, while HasCulture
        // and HasSen get 1, enough for '0' or '1'.
        for (const char *name : {"CultureText", "HasCulture", "HasSen"})
            addCalcText(DBB, QString::fromLatin1(name), name[0] == 'C' ? 32000 : 1);
        DBB.OnCalcFields = [this](ClientDataSet &ds) {
            const int test = ds.FieldByName(QStringLiteral("Test_ID")).AsInteger();
            // For a test without culture rows, value() gives an empty string and adds no entry,
            // and so HasCulture becomes '0'.
            const QString culture = m_cultureText.value(test);
            ds.FieldByName(QStringLiteral("CultureText")).SetAsString(culture);
            ds.FieldByName(QStringLiteral("HasCulture"))
                .SetAsString(culture.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
            ds.FieldByName(QStringLiteral("HasSen"))
                .SetAsString(m_sensitivityTests.contains(test) ? QStringLiteral("1") : QStringLiteral("0"));
        };
        DBB.AfterScroll = [this](ClientDataSet &) { fillLines(); };
        cds1.Add<IntegerField>(QStringLiteral("Counter"));
        for (int i = 1; i <= 3; ++i) {
            cds1.Add<StringField>(QStringLiteral("Item%1").arg(i), slotLength);
            cds1.Add<StringField>(QStringLiteral("Result%1").arg(i), slotLength);
        }
        bind(QStringLiteral("DbA"), DbA);
        bind(QStringLiteral("DBB"), DBB);
        bind(QStringLiteral("db_b_Cult"), db_b_Cult);
        bind(QStringLiteral("db_b_Sen"), db_b_Sen);
        bind(QStringLiteral("cds1"), cds1);
    }

    void run(int transId)
    {
        if (!open(DbA, QStringLiteral("Rep_431bdba"), Rep431b::HeaderSql(transId))
            || !open(db_b_Cult, QStringLiteral("Rep_431bdb_b_Cult"), Rep431b::RowsSql(transId, false))
            || !open(db_b_Sen, QStringLiteral("Rep_431bdb_b_Sen"), Rep431b::RowsSql(transId, true)))
            return;
        // This walk needs the rows of every test, so it must come before fillLines puts a one-test
        // filter on the same dataset.
        for (db_b_Cult.First(); !db_b_Cult.Eof(); db_b_Cult.Next()) {
            // The first row of a test creates its empty entry, which gets no leading line break;
            // two rows A and B with results x and y give "A: x", a line break, then "B: y".
            QString &text = m_cultureText[db_b_Cult.FieldByName(QStringLiteral("Test_ID")).AsInteger()];
            if (!text.isEmpty())
                text += u'\n';
            text += db_b_Cult.FieldByName(QStringLiteral("ItemNameE")).AsString() + QStringLiteral(": ")
                    + db_b_Cult.FieldByName(QStringLiteral("Test_Result_Memo")).AsString();
        }
        for (db_b_Sen.First(); !db_b_Sen.Eof(); db_b_Sen.Next())
            m_sensitivityTests.insert(db_b_Sen.FieldByName(QStringLiteral("Test_ID")).AsInteger());
        cds1.CreateDataSet();
        // The tests are opened last, because their calculated fields use the two lookups filled
        // above and their AfterScroll handler filters the row sets just walked.
        if (!open(DBB, QStringLiteral("Rep_431bDBB"), Rep431b::TestsSql(transId)))
            return;
        // Builds the lines of the test DBB stands on after opening, without relying on the open to
        // raise AfterScroll.
        fillLines();
        if (loadTemplate(QStringLiteral("431b")))
            show();
    }

    ClientDataSet DbA, DBB, db_b_Cult, db_b_Sen, cds1;

private:
    // The culture and sensitivity rows of DBB's current test, and cds1's lines of them.
    void fillLines()
    {
        // With DBB closed or empty the test is 0, and both row sets are then filtered on Test_ID =
        // 0.
        const int test = DBB.Active() && !DBB.IsEmpty() ? DBB.FieldByName(QStringLiteral("Test_ID")).AsInteger() : 0;
        const QString filter = QStringLiteral("Test_ID = %1").arg(test);
        for (ClientDataSet *rows : {&db_b_Cult, &db_b_Sen}) {
            rows->SetFilter(filter);
            rows->SetFiltered(true);
        }
        std::vector<std::pair<QString, QString>> sensitivity;
        for (db_b_Sen.First(); !db_b_Sen.Eof(); db_b_Sen.Next())
            sensitivity.emplace_back(db_b_Sen.FieldByName(QStringLiteral("ItemNameE")).AsString(),
                                     db_b_Sen.FieldByName(QStringLiteral("Test_Result")).AsString());
        // Closing and creating the dataset again drops the lines of the previous test, which would
        // otherwise stay in front of the new ones.
        cds1.Close();
        cds1.CreateDataSet();
        for (const AnalysisRules::SensitivityLine &line : AnalysisRules::SensitivityLines(sensitivity)) {
            cds1.Append();
            cds1.FieldByName(QStringLiteral("Counter")).SetAsInteger(line.counter);
            // The arrays count from 0 and the fields from 1, so item[0] goes to Item1 and
            // result[2] to Result3.
            for (int i = 0; i < 3; ++i) {
                cds1.FieldByName(QStringLiteral("Item%1").arg(i + 1)).SetAsString(line.item[i]);
                cds1.FieldByName(QStringLiteral("Result%1").arg(i + 1)).SetAsString(line.result[i]);
            }
            cds1.Post();
        }
        // The appends leave the cursor on the last line; a reader of cds1 has to start at the
        // first.
        cds1.First();
    }

    QHash<int, QString> m_cultureText;
    QSet<int> m_sensitivityTests;
};

} // namespace

void PrintRep431b(int transId)
{
    if (!HasPermission(u"Rep_431b", u"Open"))
        return;
    TRep431b unit;
    unit.run(transId);
}
