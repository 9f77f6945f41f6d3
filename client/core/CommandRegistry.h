// The command registry: open procedures of other modules registered by name
// while the program starts, run by name from the main window. Names are
// compared without regard to letter case; the first registration wins.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

using CommandProc = std::function<void()>;
// An open procedure that takes one text (a where text, a key text); run
// without one it gets the empty text.
using CommandTextProc = std::function<void(const QString &)>;
// An open procedure that answers a text, as a picker answers its choice:
// whole numbers and texts separated by "|", a free text (a card number) last.
using CommandQueryProc = std::function<QString(const QString &)>;

void RegisterCommand(const QString &name, CommandProc proc);
void RegisterCommand(const QString &name, CommandTextProc proc);
void RegisterQueryCommand(const QString &name, CommandQueryProc proc);
// True when a procedure is registered under the name (case ignored); the main
// window hides the buttons of names that are not.
bool CommandRegistered(const QString &name);
// Every registered name, in registration order.
QStringList RegisteredCommandNames();
// Runs the procedure registered under the name; an unknown name shows
// "The specified procedure [<name>] not registered."
void RunCommand(const QString &name);
// As RunCommand; a procedure that takes a text gets `argument`, one that
// takes none ignores it.
void RunCommand(const QString &name, const QString &argument);
// As RunCommand, answering the text the procedure answers; a procedure that
// answers nothing, or an unknown name, gives the empty text.
QString RunCommandQuery(const QString &name, const QString &argument = QString());

// The n-th (from 0) of the whole numbers a command's text carries separated by
// "|" ("1|250|0"); 0 when it is missing or not a whole number.
int CommandIntArgument(const QString &argument, int n);
// The text from the n-th (from 0) "|"-separated field to the end, "|"s
// included: the free text a command's text or answer carries last.
QString CommandTailArgument(const QString &argument, int n);

// A registry of its own for a stretch of code (a test): while the scope
// lives, the registry starts empty and takes what is registered; when it
// goes, the registry is again what it was before. Scopes nest.
class CommandRegistryScope
{
public:
    CommandRegistryScope();
    ~CommandRegistryScope();
    CommandRegistryScope(const CommandRegistryScope &) = delete;
    CommandRegistryScope &operator=(const CommandRegistryScope &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};
