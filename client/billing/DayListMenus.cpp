// The day lists' search and state menus.
#include "client/billing/DayListMenus.h"

#include "client/billing/Front_DeskRules.h"
#include "client/core/Ask_For.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/RightsChecks.h"
#include "platform/dataset/ClientDataSet.h"
#include "toolkit/Guard.h"
#include "toolkit/PopupUnder.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QMenu>
#include <optional>

// Builds the popup menus of the day lists, resolves a typed search to a patient number and opens
// other screens by command. The search menu only collects text and hands it to the caller's
// `find`; the lookup is a separate step in FindDayListPatient, where 0 stands for no match. Menu
// actions run long after the function that built them has returned, so they capture their data by
// value, and they run under RunGuarded.
QMenu *AddPatientFindMenu(QWidget *form, TvelForm *Fx, TvelSpeedButton *button,
                          std::function<void(bool byFile, const QString &typed)> find)
{
    auto *menu = new QMenu(form);
    menu->setObjectName(QStringLiteral("Menu"));
    const struct
    {
        const char *name, *english, *arabic, *captionE, *captionA, *promptE, *promptA;
        bool byFile;
    } items[] = {
        {"Cmd1", "By patient name", "بالاسم", "Search by name", "بحث بالاسم", "Patient name", "اسم المريض", false},
        {"Cmd2", "By file no.", "برقم الملف", "Search by file no.", "بحث برقم الملف", "File number", "رقم الملف", true},
    };
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(Vel::AppRightToLeft() ? item.arabic : item.english));
        action->setObjectName(QString::fromLatin1(item.name));
        Fx->BiMenuItems().add(action->objectName(), QString::fromUtf8(item.arabic), QString::fromUtf8(item.english));
        // Copying `item` is enough although the array is local, since its pointers refer to string
        // literals. With `form` as context the connection ends when the form is destroyed.
        QObject::connect(action, &QAction::triggered, form, [item, find] {
            RunGuarded([&] {
                const bool rtl = Vel::AppRightToLeft();
                QString text;
                // When the question is cancelled, `find` is not called at all.
                if (AskForText(QString::fromUtf8(rtl ? item.captionA : item.captionE),
                               QString::fromUtf8(rtl ? item.promptA : item.promptE), text, false))
                    find(item.byFile, text);
            });
        });
    }
    QObject::connect(button, &TvelSpeedButton::Click, form, [button, menu] { PopupUnder(button, menu); });
    return menu;
}

Currency FindDayListPatient(bool byFile, const QString &typed)
{
    // Only a file number can fail to give criteria; the name branch is wrapped in an optional just
    // to match the type.
    const std::optional<QString> criteria =
        byFile ? FindByFileCriteria(typed) : std::optional<QString>(FindByNameCriteria(typed, Vel::AppRightToLeft()));
    if (!criteria)
        return Currency();
    const QVariant found = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_id"), *criteria);
    // A result that does not parse as a number becomes 0, the same answer as for no match.
    return Currency::parse(found.toString().trimmed()).value_or(Currency());
}

bool FillWaitStateMenu(QMenu *menu, const QString &sql, std::function<void(int state)> pick)
{
    // Clearing deletes the actions the menu owns, along with their connections, so it can be
    // filled repeatedly without duplicates. After a failed read it stays empty.
    menu->clear();
    ClientDataSet states;
    ClientDataSet *set = &states;
    OpenRemoteDataSet(set, QStringLiteral("Wait_Status"), sql);
    if (!states.Active())
        return false;
    const bool rtl = Vel::AppRightToLeft();
    for (states.First(); !states.Eof(); states.Next()) {
        // Copied out of the row because `states` is gone by the time an item is clicked.
        const int state = states.FieldByName(QStringLiteral("status_ID")).AsInteger();
        QAction *action =
            menu->addAction(states.FieldByName(rtl ? QStringLiteral("Name_a") : QStringLiteral("Name_e")).AsString());
        action->setData(state);
        QObject::connect(action, &QAction::triggered, menu, [pick, state] { RunGuarded([&] { pick(state); }); });
    }
    return true;
}

void RunDayListOpen(const QString &screenKey, const QString &command, const QString &argument)
{
    // A new invoice's editor is told so by its empty number.
    const bool newInvoice = argument.isNull() && command.startsWith(QLatin1String("ShowEdit"));
    // For example, "ShowEditNormalInvoice" with a null argument is opened with "0". An argument
    // that is empty but not null passes unchanged, as does a null one for a command without the
    // ShowEdit prefix.
    OpenFromMenu(screenKey, command, newInvoice ? QStringLiteral("0") : argument);
}
