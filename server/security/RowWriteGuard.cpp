// The row triggers of Settings and GridSettings and the functions they ask.
#include "server/security/RowWriteGuard.h"

#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/SessionTriggers.h"
#include "server/security/SettingWriters.h"
#include "server/security/UserRights.h"

#include <atomic>
#include <memory>

namespace RowWriteGuard {

namespace {

// Each name is used twice, to register the function and in the text of the triggers that call it.
const char SettingFunction[] = "hv_setting_write";
const char LayoutFunction[] = "hv_layout_write";

std::atomic<int> g_ownRowsLimit{OwnRowsDefault};

// The refusal of a write of a user's own row that takes him past his bounds:
// `rowsBefore` rows of his own in `table` before an insert (-1: no insert),
// `longest` characters in its longest text.
QString ownRowsRefusal(const char *table, qint64 rowsBefore, qint64 longest)
{
    // Read once, so the limit compared is also the limit named in the refusal. With 1000, an
    // insert that finds 999 rows passes and one that finds 1000 is refused; -1 never reaches a
    // limit above 0.
    const int limit = g_ownRowsLimit.load();
    if (limit > 0 && rowsBefore >= limit)
        return OwnRowsText(QLatin1String(table), limit);
    // The bound itself is allowed: 4096 characters pass, 4097 do not.
    if (longest > OwnTextMaxChars)
        return OwnTextText();
    return {};
}

// A whole number as SQLite stores it; a text or a fraction is no user's or
// setting's number (a reader would round it to someone's).
bool wholeNumber(const QVariant &v, qint64 *n)
{
    // The stored type is tested because toLongLong would also accept the text "5" and round 2.6 to
    // 3. On false *n is left as it was.
    if (v.typeId() != QMetaType::LongLong)
        return false;
    *n = v.toLongLong();
    return true;
}

// The session's user when its statement now runs on a client's behalf;
// false when the server's own method runs it (not judged here).
bool clientStatement(const std::weak_ptr<remote::Session> &weak, std::shared_ptr<remote::Session> *session)
{
    *session = weak.lock();
    // A session that has ended counts as a client's statement with no user, so it is judged and
    // not exempted. The caller's shared pointer keeps a living session in place until the
    // judgement is done.
    return !*session || !(*session)->runsOwnStatements();
}

// hv_setting_write(action, Setting_id, User_ID, value, row exists): 1, or
// the statement fails with the refusal.
sql::SqlConnection::Function settingWrite(std::weak_ptr<remote::Session> weak)
{
    // The function holds the session weakly, so being registered on the connection does not keep
    // the session alive. It takes the session anew at each call and so judges by the user bound at
    // that moment.
    return [weak](const QVariantList &args, QString *error) -> QVariant {
        std::shared_ptr<remote::Session> session;
        if (!clientStatement(weak, &session))
            return 1;
        SettingWriters::RowWrite write;
        qint64 setting = 0;
        write.action = args.value(0).toString();
        // Both numbers are checked before any rule is asked, so a text in either column fails here
        // whatever the user's rights.
        if (!wholeNumber(args.value(1), &setting) || !wholeNumber(args.value(2), &write.rowUser)) {
            *error = QStringLiteral("A setting's Setting_id and User_ID are whole numbers");
            return {};
        }
        // The range is checked before the narrowing to int: 4294967297 would otherwise become 1
        // and be judged as setting 1.
        write.setting = setting < 0 || setting > (1 << 30) ? -1 : int(setting); // no setting beyond
        write.value = args.value(3);
        write.rowExists = args.value(4).toLongLong() != 0;
        const remote::SessionUser user = session ? session->user() : remote::SessionUser();
        // Without a login the user id passed is 0, and without a session every question about a
        // right is answered no. The id and the rights come from the same copy of the user.
        const QString refusal = SettingWriters::Refusal(write, session && session->isLoggedIn() ? user.id : 0,
                                                        [&](const QString &key, const QString &action) {
                                                            return session && UserRights::Allows(user, key, action);
                                                        });
        if (!refusal.isEmpty()) {
            *error = refusal;
            return {};
        }
        // A user's own row: his rows and their texts bounded.
        if (write.rowUser > 0 && write.action != QLatin1String("Delete")) {
            // The count matters only when the insert adds a row. An insert over a row that exists
            // passes -1, so a user who already has 1000 rows can still replace one of them; the
            // length of the value is checked either way.
            const QString own = ownRowsRefusal(
                "Settings", write.action == QLatin1String("Add") && !write.rowExists ? args.value(5).toLongLong() : -1,
                write.value.toString().size());
            if (!own.isEmpty()) {
                *error = own;
                return {};
            }
        }
        // The trigger's Select discards this value; only an error stops the write.
        return 1;
    };
}

// hv_layout_write(User_id, his rows before an insert or -1, the longest
// text's length): 1 for the user's own row within his bounds, or the
// statement fails.
sql::SqlConnection::Function layoutWrite(std::weak_ptr<remote::Session> weak)
{
    return [weak](const QVariantList &args, QString *error) -> QVariant {
        std::shared_ptr<remote::Session> session;
        if (!clientStatement(weak, &session))
            return 1;
        qint64 owner = 0;
        // The owner must be the logged-in user himself, and no right lifts this. A User_id that is
        // not a whole number gets the same refusal as another user's.
        if (!session || !session->isLoggedIn() || !wholeNumber(args.value(0), &owner) || owner != session->user().id) {
            *error = OthersLayoutText();
            return {};
        }
        *error = ownRowsRefusal("GridSettings", args.value(1).toLongLong(), args.value(2).toLongLong());
        // An empty text from ownRowsRefusal means the row is within the bounds. Calls that pass -1
        // and 0 for an old row therefore judge its owner alone.
        return error->isEmpty() ? QVariant(1) : QVariant();
    };
}

// `body` is one Select that calls the rule function, run before the row is written so that its
// error leaves the row as it was. An empty `when` leaves the clause out, and the trigger then
// fires for every row of its event.
QString trigger(const char *name, const char *event, const char *table, const QString &when, const QString &body)
{
    return QStringLiteral("Create Temp Trigger If Not Exists %1 Before %2 On main.%3 %4Begin %5; End")
        .arg(QLatin1String(name), QLatin1String(event), QLatin1String(table),
             when.isEmpty() ? QString() : QStringLiteral("When ") + when + u' ', body);
}

QStringList settingsTriggers()
{
    // Is compares Null as equal to Null, where = would give no match. A stored row whose Dept_ID
    // is Null is thus found again by a new row with the same setting, user and Null department.
    const QString exists = QStringLiteral(
        "Exists (Select 1 From main.Settings s Where s.Setting_id Is New.Setting_id And s.User_ID Is New.User_ID "
        "And s.Dept_ID Is New.Dept_ID)");
    // Is Not also sees a change from or to Null, and Collate Binary counts a change of letter case
    // even if the column's own collation ignores case. When nothing differs the function is not
    // asked, so saving an unchanged row needs no right.
    const QString changed = QStringLiteral(
        "New.Setting_id Is Not Old.Setting_id Or New.User_ID Is Not Old.User_ID Or New.Dept_ID Is Not Old.Dept_ID "
        "Or New.Setting_value Is Not Old.Setting_value Collate Binary "
        "Or New.Setting_name Is Not Old.Setting_name Collate Binary");
    // A user's rows, counted only for an insert of a user's row.
    const QString userRows = QStringLiteral(
        "Case When New.User_ID > 0 Then (Select Count(*) From main.Settings s Where s.User_ID = New.User_ID) Else -1 "
        "End");
    const QString s = QLatin1String(SettingFunction);
    // An update asks about the old row and the new one, and both must pass. Judging only the new
    // row would let a user take over another's row by changing its User_ID to his own; judging
    // only the old would let him hand his row to another. Updates pass -1 because they add no row.
    return {
        trigger("hv_settings_insert", "Insert", "Settings", {},
                QStringLiteral("Select %1('Add', New.Setting_id, New.User_ID, New.Setting_value, %2, %3)")
                    .arg(s, exists, userRows)),
        trigger("hv_settings_update", "Update", "Settings", changed,
                QStringLiteral("Select %1('Edit', Old.Setting_id, Old.User_ID, Null, 1, -1), "
                               "%1('Edit', New.Setting_id, New.User_ID, New.Setting_value, 1, -1)")
                    .arg(s)),
        trigger("hv_settings_delete", "Delete", "Settings", {},
                QStringLiteral("Select %1('Delete', Old.Setting_id, Old.User_ID, Null, 1, -1)").arg(s)),
    };
}

QStringList layoutTriggers()
{
    // Covers the same two cases as the settings condition, Null and letter case, for the columns
    // of a layout.
    const QString changed =
        QStringLiteral("New.User_id Is Not Old.User_id Or New.Form_name Is Not Old.Form_name Collate Binary "
                       "Or New.Grid_name Is Not Old.Grid_name Collate Binary Or New.Col_Index Is Not Old.Col_Index "
                       "Or New.Col_Width Is Not Old.Col_Width");
    const QString l = QLatin1String(LayoutFunction);
    const QString longest = QStringLiteral("max(length(New.Form_name), length(New.Grid_name))");
    // The count is taken again for each row inserted, so a statement of many rows cannot pass the
    // limit at one stroke: with 998 rows stored and a limit of 1000, its third row finds 1000 and
    // is refused.
    return {
        trigger("hv_layouts_insert", "Insert", "GridSettings", {},
                QStringLiteral("Select %1(New.User_id, (Select Count(*) From main.GridSettings g Where g.User_id = "
                               "New.User_id), %2)")
                    .arg(l, longest)),
        trigger("hv_layouts_update", "Update", "GridSettings", changed,
                QStringLiteral("Select %1(Old.User_id, -1, 0), %1(New.User_id, -1, %2)").arg(l, longest)),
        trigger("hv_layouts_delete", "Delete", "GridSettings", {},
                QStringLiteral("Select %1(Old.User_id, -1, 0)").arg(l)),
    };
}

} // namespace

QString OthersLayoutText()
{
    return QStringLiteral("A grid layout is its user's own: only he writes it");
}

void SetOwnRowsLimit(int rows)
{
    // A negative number becomes 0, which turns the bound off.
    g_ownRowsLimit = qMax(0, rows);
}

int OwnRowsLimit()
{
    return g_ownRowsLimit.load();
}

QString OwnRowsText(const QString &table, int limit)
{
    // The first arg fills both places of %1, in the English and the Arabic half, and the second
    // then fills both places of %2.
    return QStringLiteral("A user keeps at most %1 rows of his own in %2: the row was not written | يحتفظ المستخدم "
                          "بـ %1 صفا من صفوفه على الأكثر في %2: لم يكتب الصف")
        .arg(limit)
        .arg(table);
}

QString OwnTextText()
{
    return QStringLiteral("A text of a user's own row has at most %1 characters: the row was not written | يحمل نص "
                          "صف المستخدم الخاص %1 حرفا على الأكثر: لم يكتب الصف")
        .arg(OwnTextMaxChars);
}

bool Install(remote::Session &session, sql::SqlConnection &connection, QString *error)
{
    // The session must already be owned by a shared pointer. Otherwise this weak pointer is empty
    // and every statement is judged as one without a user.
    const std::weak_ptr<remote::Session> weak = session.weak_from_this();
    std::vector<SessionTriggers::RuleFunction> functions;
    QStringList triggers;
    // Each table is handled by itself, so a database with only one of them gets that table's
    // rules, and one with neither gets empty lists.
    if (connection.tableExists(QStringLiteral("Settings"))) {
        // 6 is the number of arguments and must match the calls in settingsTriggers; the layout
        // function's 3 must match layoutTriggers likewise.
        functions.push_back({QLatin1String(SettingFunction), 6, settingWrite(weak)});
        triggers << settingsTriggers();
    }
    if (connection.tableExists(QStringLiteral("GridSettings"))) {
        functions.push_back({QLatin1String(LayoutFunction), 3, layoutWrite(weak)});
        triggers << layoutTriggers();
    }
    return SessionTriggers::Install(connection, functions, triggers, error);
}

void InstallOn(remote::ServerClassRegistry &registry)
{
    SessionTriggers::InstallOn(registry, QStringLiteral("The settings and grid layouts' row rules"), Install);
}

} // namespace RowWriteGuard
