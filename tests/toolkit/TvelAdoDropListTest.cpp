// The ADO drop list, query and data store: the list without a connection
// stays as it is, its statement, duplicate keys, names with and without the
// key, a failing statement shown with the list kept; the query that stays
// closed; the store's accepted kinds, refusal box and lookup by name.
#include "platform/base/SilentAbort.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TqalAdoQuery.h"
#include "toolkit/TqalDataStore.h"
#include "toolkit/TvelAdoDropList.h"
#include "toolkit/core/VelLanguage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Each test starts from a list with its four names set and one old item valued 9, so finding 9
// afterwards proves that a fill left the list untouched.
class AdoDropList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setObjectName(QStringLiteral("Clinics"));
        list.ListTable = QStringLiteral("Clinics");
        list.ListKey = QStringLiteral("Clinic_id");
        list.ListField_a = QStringLiteral("Name_a");
        list.ListField_e = QStringLiteral("Name_e");
        list.setItems_e({QStringLiteral("old")});
        list.setValues({QStringLiteral("9")});
    }

    void connect()
    {
        // The callback reads failure and rows when a fill runs, not when it is connected, so a
        // test may change either after connect(). On failure it leaves the row vector as it was.
        list.setConnection([this](const QString &sql, std::vector<AdoListRow> *out, QString *error) {
            statements << sql;
            if (!failure.isEmpty()) {
                *error = failure;
                return false;
            }
            *out = rows;
            return true;
        });
    }

    // Declared before the list, so it outlives the list when the fixture is destroyed.
    RecordingMessageService boxes;
    TvelAdoDropList list;
    QStringList statements;
    QString failure;
    // The third row repeats key 1 under other names, to show which of two rows with one key is
    // kept.
    std::vector<AdoListRow> rows = {{QStringLiteral("1"), QStringLiteral("باطنة"), QStringLiteral("Internal")},
                                    {QStringLiteral("2"), QStringLiteral("أسنان"), QStringLiteral("Dental")},
                                    {QStringLiteral("1"), QStringLiteral("مكرر"), QStringLiteral("Again")}};
};

TEST_F(AdoDropList, WithoutAConnectionOrANameTheListStays)
{
    list.FillFromTable();
    EXPECT_EQ(list.Values(), QStringList{QStringLiteral("9")});
    connect();
    // Blanks one name at a time and puts it back, so each is shown to be required on its own. The
    // statement list staying empty means the fill gave up before calling the connection.
    for (QString *name : {&list.ListTable, &list.ListKey, &list.ListField_a, &list.ListField_e}) {
        const QString kept = *name;
        name->clear();
        list.FillFromTable();
        *name = kept;
    }
    EXPECT_TRUE(statements.isEmpty());
    EXPECT_EQ(list.Values(), QStringList{QStringLiteral("9")});
}

TEST_F(AdoDropList, BuildsItsStatement)
{
    connect();
    // Criteria of blanks alone count as none, so the first statement has no Where part, and with
    // OrderBy unset it sorts by the key.
    list.Criteria = QStringLiteral("   ");
    list.FillFromTable();
    list.Criteria = QStringLiteral(" Active=1 ");
    list.OrderBy = QStringLiteral("Name_e");
    list.FillFromTable();
    EXPECT_EQ(
        statements,
        (QStringList{QStringLiteral("Select Clinic_id, Name_a, Name_e From Clinics Order By Clinic_id"),
                     QStringLiteral("Select Clinic_id, Name_a, Name_e From Clinics Where Active=1 Order By Name_e")}));
    // The trimming reaches the property itself, not just the statement built from it.
    EXPECT_EQ(list.Criteria, QStringLiteral("Active=1"));
}

TEST_F(AdoDropList, OneItemPerKeyWithOrWithoutTheKey)
{
    connect();
    Vel::SetAppRightToLeft(false);
    list.FillFromTable();
    // Three rows give two items. The first row with key 1 wins, as item 0 reads Internal and not
    // Again.
    EXPECT_EQ(list.Values(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(list.itemText(0), QStringLiteral("1: Internal"));
    list.ShowKey = false;
    Vel::SetAppRightToLeft(true);
    list.FillFromTable();
    EXPECT_EQ(list.itemText(1), QStringLiteral("أسنان"));
    EXPECT_EQ(list.count(), 2);
    // The direction is shared by the whole program, so it is put back for the tests that follow.
    Vel::SetAppRightToLeft(false);
}

TEST_F(AdoDropList, AFailingStatementIsShownAndTheListKept)
{
    connect();
    failure = QStringLiteral("Invalid object name 'Clinics'.");
    list.FillFromTable();
    EXPECT_EQ(boxes.count(), 1);
    // Only the end of the text is checked: the list's own name, then the error exactly as the
    // connection gave it.
    EXPECT_TRUE(boxes.lastText().endsWith(QStringLiteral(".Clinics: Invalid object name 'Clinics'.")));
    EXPECT_EQ(list.Values(), QStringList{QStringLiteral("9")});
}

TEST(AdoQuery, StaysClosedWithoutAConnection)
{
    TqalAdoQuery query;
    query.SQLSelect = QStringLiteral("Select * From Clinics");
    QString error;
    EXPECT_FALSE(query.Open(&error));
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(error.isEmpty());
    query.setAbout(QStringLiteral("x"));
    // About() is called on the class, so setting it through one query must not change it.
    EXPECT_NE(TqalAdoQuery::About(), QStringLiteral("x"));
}

TEST(DataStore, AcceptsValueKindsAndRefusesTheRest)
{
    RecordingMessageService boxes;
    QObject form;
    form.setObjectName(QStringLiteral("Settings"));
    TqalDataStore store(&form);
    store.setObjectName(QStringLiteral("Store"));
    EXPECT_EQ(store.SectionName(), QStringLiteral("Settings"));
    // A blank name does not replace the section name taken from the owning form.
    store.setSectionName(QStringLiteral("  "));
    EXPECT_EQ(store.SectionName(), QStringLiteral("Settings"));

    // Made on the heap without a parent because the test deletes it by hand further down.
    auto *box = new QCheckBox;
    box->setObjectName(QStringLiteral("chkPrint"));
    QLineEdit edit;
    edit.setObjectName(QStringLiteral("edName"));
    struct Case
    {
        QObject *control;
        const char *property;
        bool accepted;
    };
    // A Boolean, an integer and an enumeration are taken; a string and a font are refused.
    const Case cases[] = {{box, "checked", true},
                          {&edit, "maxLength", true},
                          {&edit, "echoMode", true},
                          {&edit, "text", false},
                          {&edit, "font", false}};
    for (const Case &c : cases) {
        const int before = store.Count();
        bool aborted = false;
        try {
            store.AddControl(c.control, QString::fromLatin1(c.property));
        } catch (const SilentAbort &) {
            aborted = true;
        }
        // A refusal leaves AddControl by SilentAbort and must not add an entry, so the count is
        // compared with the one taken before the call.
        EXPECT_EQ(aborted, !c.accepted) << c.property;
        EXPECT_EQ(store.Count(), before + (c.accepted ? 1 : 0)) << c.property;
    }
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Store.AddControl ()\r\nedName.font: not of accepted data type."));
    // A property the control does not have is another kind of error from an unaccepted type: it
    // throws invalid_argument.
    EXPECT_THROW(store.AddControl(&edit, QStringLiteral("noSuchThing")), std::invalid_argument);

    // The lookup ignores case, and gives -1 for a name not in the store.
    EXPECT_EQ(store.IndexOfControl(QStringLiteral("CHKPRINT")), 0);
    EXPECT_EQ(store.IndexOfControl(QStringLiteral("other")), -1);
    delete box;
    // Deleting a control drops its entry: of three accepted entries, the two of the line edit
    // remain.
    EXPECT_EQ(store.Count(), 2);
    store.RemoveControl(&edit);
    // One call removes one entry, not all those of the control, so edName is still found.
    EXPECT_EQ(store.IndexOfControl(QStringLiteral("edName")), 0) << "the first of two entries went";
}

} // namespace
