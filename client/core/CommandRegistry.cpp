// The command registry: an ordered list, filled before the main window exists.
#include "CommandRegistry.h"

#include "toolkit/VelDialogs.h"

#include <vector>

namespace {

struct ProcListItemRec
{
    QString Name;
    CommandProc Proc;
};

std::vector<ProcListItemRec> &registry()
{
    static std::vector<ProcListItemRec> items;
    return items;
}

} // namespace

void RegisterCommand(const QString &name, CommandProc proc) { registry().push_back({name, std::move(proc)}); }

void RunCommand(const QString &name)
{
    for (const ProcListItemRec &item : registry()) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) {
            if (item.Proc)
                item.Proc();
            return;
        }
    }
    ShowError(QStringLiteral("The specified procedure [") + name + QStringLiteral("] not registered."));
}
