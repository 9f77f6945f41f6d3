// Per-user grid layouts against the real server: widths saved for the
// logged-in user come back on any later opening, a second save replaces them
// instead of adding rows, stored columns or grids the form no longer has are
// skipped, and another user's layout is neither read nor touched. A clerk
// without the settings screen's right writes his own layouts and settings
// rows, with nothing refused in the log, and no one else's.
#include "AdminOnServer.h"

#include "client/core/ClientSettings.h"
#include "client/core/CommonClient.h"
#include "client/core/SavingGrids_Form.h"
#include "server/security/PasswordHash.h"
#include "toolkit/TqalDBGrid.h"

#include <QFile>

namespace {

// A laboratory screen with two grids of 5 and 3 columns.
class LabForm : public TSavingGridsForm
{
public:
    LabForm()
    {
        setObjectName(QStringLiteral("Lab_Analysis"));
        a = grid(QStringLiteral("GridTests"), 5);
        b = grid(QStringLiteral("GridResults"), 3);
    }
    TqalDBGrid *a, *b;

    QList<int> widths(const TqalDBGrid *g) const
    {
        QList<int> list;
        for (int i = 0; i < g->ColumnCount(); ++i)
            list << g->Columns(i).Width();
        return list;
    }
    void setWidths(TqalDBGrid *g, const QList<int> &list)
    {
        for (int i = 0; i < list.size(); ++i)
            g->Columns(i).SetWidth(list[i]);
        g->ColumnsChanged();
    }

private:
    TqalDBGrid *grid(const QString &name, int columns)
    {
        auto *g = new TqalDBGrid(this);
        g->setObjectName(name);
        for (int i = 0; i < columns; ++i)
            g->AddColumn().SetWidth(50 + i);
        g->ColumnsChanged();
        return g;
    }
};

class GridLayouts : public AdminOnServer
{
protected:
    int stored(int user)
    {
        return value(QStringLiteral("Select Count(*) From GridSettings Where User_ID = ?"), {user}).toInt();
    }
};

} // namespace

TEST_F(GridLayouts, SavedWidthsComeBackForTheSameUserOnly)
{
    run(QStringLiteral("Insert Into GridSettings (User_ID, Form_name, Grid_name, Col_Index, Col_Width) "
                       "Values (3, 'Lab_Analysis', 'GridTests', 0, 222)"));
    {
        LabForm form;
        form.LoadGridSettings(); // user 2 has nothing stored: the designed widths stay
        EXPECT_EQ(form.widths(form.a), (QList<int>{50, 51, 52, 53, 54}));
        form.setWidths(form.a, {90, 91, 92, 93, 94});
        form.setWidths(form.b, {70, 71, 72});
        ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    }
    EXPECT_EQ(stored(2), 8);
    {
        LabForm form;
        form.LoadGridSettings();
        EXPECT_EQ(form.widths(form.a), (QList<int>{90, 91, 92, 93, 94}));
        EXPECT_EQ(form.widths(form.b), (QList<int>{70, 71, 72}));
        form.setWidths(form.b, {70, 99, 72});
        ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    }
    EXPECT_EQ(stored(2), 8);
    EXPECT_EQ(stored(3), 1);
    LabForm form;
    form.LoadGridSettings();
    EXPECT_EQ(form.widths(form.b), (QList<int>{70, 99, 72}));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(GridLayouts, StoredColumnsAndGridsTheFormNoLongerHasAreSkipped)
{
    const struct
    {
        const char *grid;
        int index, width;
    } rows[] = {{"GridTests", 1, 120}, {"GridTests", 9, 300}, {"GridGone", 0, 310}, {"GridResults", 2, 130}};
    for (const auto &r : rows)
        run(QStringLiteral("Insert Into GridSettings (User_ID, Form_name, Grid_name, Col_Index, Col_Width) "
                           "Values (2, 'Lab_Analysis', ?, ?, ?)"),
            {QString::fromLatin1(r.grid), r.index, r.width});
    LabForm form;
    form.LoadGridSettings();
    EXPECT_EQ(form.widths(form.a), (QList<int>{50, 120, 52, 53, 54}));
    EXPECT_EQ(form.widths(form.b), (QList<int>{50, 51, 130}));

    // Saving leaves exactly the form's own columns.
    ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    EXPECT_EQ(stored(2), 8);
}

// A front-desk clerk, without any right of the settings screen, logs in on a
// database where he has no settings rows yet: the load stores his own rows
// and the missing shared ones with their defaults, his printer and his grid
// layout are saved, and the log holds no refusal; another user's rows and
// the shared settings stay out of his reach.
TEST_F(GridLayouts, AFrontDeskClerkWritesHisOwnRowsAndNoOneElses)
{
    run(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) "
                       "Values (3, 1, 'Clerk', ?, 0)"),
        {PasswordHash::make(QStringLiteral("clerk-pass"), 1000)});
    int sec = 0;
    for (const auto &[key, features] :
         {std::pair{"Front_Desk", 15}, std::pair{"Settings_General", 0}, std::pair{"Edit_Normal_Invoice", 0}})
        run(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (3, ?, ?, ?)"),
            {++sec, QString::fromLatin1(key), features});
    run(QStringLiteral("Insert Into GridSettings (User_ID, Form_name, Grid_name, Col_Index, Col_Width) "
                       "Values (2, 'Lab_Analysis', 'GridTests', 0, 222)"));
    run(QStringLiteral("Insert Into Settings (Setting_id, User_ID, Dept_ID, Setting_name, Setting_value) "
                       "Values (151, 2, 0, 'Printer[1]', '0')"));
    ASSERT_TRUE(
        dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(u"Clerk"), Vel::EncodeUrlLetters(u"clerk-pass")));
    CurrentUser.User_id = 3;
    CurrentUser.User_name = QStringLiteral("Clerk");
    const auto log = [] {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const qsizetype logged = log().size();

    ASSERT_TRUE(LoadSettings(3));
    SetupData.Printer[1] = 5;
    EXPECT_TRUE(SaveSettings(3));
    {
        LabForm form;
        form.setWidths(form.a, {90, 91, 92, 93, 94});
        ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    }
    // No refusal, no failure: nothing but the users' activity, none of it refused.
    for (const QString &line : log().mid(logged).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.contains(QStringLiteral("] Activity: "))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral(" refused")) || line.contains(QStringLiteral(" failed")))
            << line.toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("Select Setting_value From Settings Where Setting_id = 151 And User_ID = 3")),
              QVariant(QStringLiteral("5")));
    EXPECT_EQ(stored(3), 8);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) From Settings Where Setting_id = 209 And User_ID = 0")).toInt(), 1)
        << "the shared rows the load missed are stored with their defaults";

    // Beyond his own rows nothing is his.
    const QString gateway =
        value(QStringLiteral("Select Setting_value From Settings Where Setting_id = 209 And User_ID = 0")).toString();
    SetupData.SMSDomainName = QStringLiteral("gateway.elsewhere.example");
    EXPECT_FALSE(SaveSettings(3));
    EXPECT_EQ(
        value(QStringLiteral("Select Setting_value From Settings Where Setting_id = 209 And User_ID = 0")).toString(),
        gateway);
    EXPECT_FALSE(RemoteExec(QStringLiteral("Update GridSettings Set Col_Width = 1 Where User_ID = 2")));
    EXPECT_FALSE(RemoteExec(QStringLiteral("Update Settings Set Setting_value = '7' Where Setting_id = 151 And "
                                           "User_ID = 2")));
    EXPECT_EQ(value(QStringLiteral("Select Col_Width From GridSettings Where User_ID = 2")).toInt(), 222);
    EXPECT_EQ(value(QStringLiteral("Select Setting_value From Settings Where Setting_id = 151 And User_ID = 2")),
              QVariant(QStringLiteral("0")));
}
