// The row triggers of Settings and GridSettings and the functions they ask.
#include "server/security/RowWriteGuard.h"

#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/SessionTriggers.h"
#include "server/security/SettingWriters.h"
#include "server/security/UserRights.h"

#include <memory>

namespace RowWriteGuard {

namespace {

const char SettingFunction[] = "hv_setting_write";
const char LayoutFunction[] = "hv_layout_write";

// A whole number as SQLite stores it; a text or a fraction is no user's or
// setting's number (a reader would round it to someone's).
bool wholeNumber(const QVariant &v, qint64 *n)
{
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
    return !*session || !(*session)->runsOwnStatements();
}

// hv_setting_write(action, Setting_id, User_ID, value, row exists): 1, or
// the statement fails with the refusal.
sql::SqlConnection::Function settingWrite(std::weak_ptr<remote::Session> weak)
{
    return [weak](const QVariantList &args, QString *error) -> QVariant {
        std::shared_ptr<remote::Session> session;
        if (!clientStatement(weak, &session))
            return 1;
        SettingWriters::RowWrite write;
        qint64 setting = 0;
        write.action = args.value(0).toString();
        if (!wholeNumber(args.value(1), &setting) || !wholeNumber(args.value(2), &write.rowUser)) {
            *error = QStringLiteral("A setting's Setting_id and User_ID are whole numbers");
            return {};
        }
        write.setting = setting < 0 || setting > (1 << 30) ? -1 : int(setting); // no setting beyond
        write.value = args.value(3);
        write.rowExists = args.value(4).toLongLong() != 0;
        const remote::SessionUser user = session ? session->user() : remote::SessionUser();
        const QString refusal = SettingWriters::Refusal(write, session && session->isLoggedIn() ? user.id : 0,
                                                        [&](const QString &key, const QString &action) {
                                                            return session && UserRights::Allows(user, key, action);
                                                        });
        if (refusal.isEmpty())
            return 1;
        *error = refusal;
        return {};
    };
}

// hv_layout_write(User_id): 1 for the user's own row, or the statement fails.
sql::SqlConnection::Function layoutWrite(std::weak_ptr<remote::Session> weak)
{
    return [weak](const QVariantList &args, QString *error) -> QVariant {
        std::shared_ptr<remote::Session> session;
        if (!clientStatement(weak, &session))
            return 1;
        qint64 owner = 0;
        if (session && session->isLoggedIn() && wholeNumber(args.value(0), &owner) && owner == session->user().id)
            return 1;
        *error = OthersLayoutText();
        return {};
    };
}

QString trigger(const char *name, const char *event, const char *table, const QString &when, const QString &body)
{
    return QStringLiteral("Create Temp Trigger If Not Exists %1 Before %2 On main.%3 %4Begin %5; End")
        .arg(QLatin1String(name), QLatin1String(event), QLatin1String(table),
             when.isEmpty() ? QString() : QStringLiteral("When ") + when + u' ', body);
}

QStringList settingsTriggers()
{
    const QString exists = QStringLiteral(
        "Exists (Select 1 From main.Settings s Where s.Setting_id Is New.Setting_id And s.User_ID Is New.User_ID "
        "And s.Dept_ID Is New.Dept_ID)");
    const QString changed = QStringLiteral(
        "New.Setting_id Is Not Old.Setting_id Or New.User_ID Is Not Old.User_ID Or New.Dept_ID Is Not Old.Dept_ID "
        "Or New.Setting_value Is Not Old.Setting_value Collate Binary "
        "Or New.Setting_name Is Not Old.Setting_name Collate Binary");
    const QString s = QLatin1String(SettingFunction);
    return {
        trigger("hv_settings_insert", "Insert", "Settings", {},
                QStringLiteral("Select %1('Add', New.Setting_id, New.User_ID, New.Setting_value, %2)").arg(s, exists)),
        trigger("hv_settings_update", "Update", "Settings", changed,
                QStringLiteral("Select %1('Edit', Old.Setting_id, Old.User_ID, Null, 1), "
                               "%1('Edit', New.Setting_id, New.User_ID, New.Setting_value, 1)")
                    .arg(s)),
        trigger("hv_settings_delete", "Delete", "Settings", {},
                QStringLiteral("Select %1('Delete', Old.Setting_id, Old.User_ID, Null, 1)").arg(s)),
    };
}

QStringList layoutTriggers()
{
    const QString changed =
        QStringLiteral("New.User_id Is Not Old.User_id Or New.Form_name Is Not Old.Form_name Collate Binary "
                       "Or New.Grid_name Is Not Old.Grid_name Collate Binary Or New.Col_Index Is Not Old.Col_Index "
                       "Or New.Col_Width Is Not Old.Col_Width");
    const QString l = QLatin1String(LayoutFunction);
    return {
        trigger("hv_layouts_insert", "Insert", "GridSettings", {}, QStringLiteral("Select %1(New.User_id)").arg(l)),
        trigger("hv_layouts_update", "Update", "GridSettings", changed,
                QStringLiteral("Select %1(Old.User_id), %1(New.User_id)").arg(l)),
        trigger("hv_layouts_delete", "Delete", "GridSettings", {}, QStringLiteral("Select %1(Old.User_id)").arg(l)),
    };
}

} // namespace

QString OthersLayoutText()
{
    return QStringLiteral("A grid layout is its user's own: only he writes it");
}

bool Install(remote::Session &session, sql::SqlConnection &connection, QString *error)
{
    const std::weak_ptr<remote::Session> weak = session.weak_from_this();
    std::vector<SessionTriggers::RuleFunction> functions;
    QStringList triggers;
    if (connection.tableExists(QStringLiteral("Settings"))) {
        functions.push_back({QLatin1String(SettingFunction), 5, settingWrite(weak)});
        triggers << settingsTriggers();
    }
    if (connection.tableExists(QStringLiteral("GridSettings"))) {
        functions.push_back({QLatin1String(LayoutFunction), 1, layoutWrite(weak)});
        triggers << layoutTriggers();
    }
    return SessionTriggers::Install(connection, functions, triggers, error);
}

void InstallOn(remote::ServerClassRegistry &registry)
{
    SessionTriggers::InstallOn(registry, QStringLiteral("The settings and grid layouts' row rules"), Install);
}

} // namespace RowWriteGuard
