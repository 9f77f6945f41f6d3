// The command registry: an ordered list, filled before the main window exists.
#include "CommandRegistry.h"

#include "toolkit/VelDialogs.h"

#include <vector>

namespace {

// Keeps procedures under text names so that code can run them without linking to their modules.
// Each registration appends a record with one of three callables given and the other two left
// empty. Both RunCommand forms end in RunCommandQuery, which looks the name up and picks the call
// by which callable is set. The records share one vector, whose contents CommandRegistryScope
// swaps out and back.
struct ProcListItemRec
{
    QString Name;
    CommandProc Proc;
    CommandTextProc TextProc;
    CommandQueryProc QueryProc;
};

std::vector<ProcListItemRec> &registry()
{
    // Built on first use, so a registration made by another file's static initialiser already
    // finds a live vector.
    static std::vector<ProcListItemRec> items;
    return items;
}

const ProcListItemRec *find(const QString &name)
{
    // The search runs front to back, so a later duplicate is stored and listed but not run.
    for (const ProcListItemRec &item : registry()) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

} // namespace

void RegisterCommand(const QString &name, CommandProc proc)
{
    registry().push_back({name, std::move(proc), {}, {}});
}

void RegisterCommand(const QString &name, CommandTextProc proc)
{
    registry().push_back({name, {}, std::move(proc), {}});
}

void RegisterQueryCommand(const QString &name, CommandQueryProc proc)
{
    registry().push_back({name, {}, {}, std::move(proc)});
}

bool CommandRegistered(const QString &name)
{
    return find(name) != nullptr;
}

QStringList RegisteredCommandNames()
{
    QStringList names;
    for (const ProcListItemRec &item : registry())
        names << item.Name;
    return names;
}

void RunCommand(const QString &name)
{
    RunCommand(name, QString());
}

void RunCommand(const QString &name, const QString &argument)
{
    RunCommandQuery(name, argument);
}

QString RunCommandQuery(const QString &name, const QString &argument)
{
    const ProcListItemRec *item = find(name);
    if (!item) {
        ShowError(QStringLiteral("The specified procedure [") + name + QStringLiteral("] not registered."));
        return QString();
    }
    // Copied: a procedure may register further names while it runs.
    if (item->QueryProc) {
        // A nested registration may make push_back reallocate the vector and leave `item`
        // dangling, so nothing reads `item` once the copy is called.
        const CommandQueryProc proc = item->QueryProc;
        return proc(argument);
    }
    if (item->TextProc) {
        const CommandTextProc proc = item->TextProc;
        proc(argument);
    } else if (item->Proc) {
        const CommandProc proc = item->Proc;
        proc();
    }
    return QString();
}

// For "1|250|0", n = 1 gives 250; n = 5 gives an empty section, toInt fails and 0 comes back.
int CommandIntArgument(const QString &argument, int n)
{
    bool ok = false;
    const int value = argument.section(QLatin1Char('|'), n, n).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// For "3|7|A|12", n = 2 gives "A|12".
QString CommandTailArgument(const QString &argument, int n)
{
    return argument.section(QLatin1Char('|'), n);
}

struct CommandRegistryScope::Saved
{
    std::vector<ProcListItemRec> items;
};

CommandRegistryScope::CommandRegistryScope() : m_saved(std::make_unique<Saved>())
{
    m_saved->items.swap(registry());
}

// What was registered inside the scope moves into m_saved and is destroyed with it.
CommandRegistryScope::~CommandRegistryScope()
{
    registry().swap(m_saved->items);
}
