// The command registry: names found without regard to case, the first
// registration of a name wins, an unknown name shows its error box; a scope
// gives a test a registry of its own.
#include "client/core/CommandRegistry.h"
#include "toolkit/RecordingMessageService.h"

#include <gtest/gtest.h>

// Runs small lambdas through the registry and checks what they did. Each test first opens a
// CommandRegistryScope, so its registrations stay apart from the registry outside, and a
// RecordingMessageService that keeps the error boxes as text. The registered lambdas append to a
// local list captured by reference, so they may run only while that list lives. Assertions then
// compare the list, in call order, with the last box text or the number of boxes.
TEST(CommandRegistry, RunsByNameWithoutRegardToCaseAndReportsUnknownNames)
{
    CommandRegistryScope scope;
    RecordingMessageService messages;
    QStringList ran;
    RegisterCommand(QStringLiteral("TeethList"), [&] { ran << QStringLiteral("teeth"); });
    RegisterCommand(QStringLiteral("ListDiagnosisCode"), [&] { ran << QStringLiteral("codes-1"); });
    // The same name in other letters counts as a duplicate: it is dropped without replacing the
    // first, so the table expects "codes-1" and never "codes-2".
    RegisterCommand(QStringLiteral("listdiagnosiscode"), [&] { ran << QStringLiteral("codes-2"); });

    const struct
    {
        const char *name;
        const char *ran; // what the call runs, empty when nothing
        const char *box; // the error box, empty when none
    } cases[] = {
        {"teethlist", "teeth", ""},
        {"TEETHLIST", "teeth", ""},
        {"ListDiagnosisCode", "codes-1", ""},
        {"ListTPA", "", "The specified procedure [ListTPA] not registered."},
        {"", "", "The specified procedure [] not registered."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each row; otherwise "teeth" from the first row would still
        // be there in the second and give "teeth,teeth".
        ran.clear();
        messages.clear();
        RunCommand(QString::fromLatin1(c.name));
        EXPECT_EQ(ran.join(QLatin1Char(',')), QString::fromLatin1(c.ran));
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(c.box));
    }
}

TEST(CommandRegistry, TellsRegisteredNamesAndPassesATextToProceduresThatTakeOne)
{
    CommandRegistryScope scope;
    RecordingMessageService messages;
    QStringList ran;
    RegisterCommand(QStringLiteral("ShowExpiringContractsProbe"),
                    [&](const QString &where) { ran << QStringLiteral("where:") + where; });
    RegisterCommand(QStringLiteral("ShowReportBrowserProbe"), [&] { ran << QStringLiteral("plain"); });

    EXPECT_TRUE(CommandRegistered(QStringLiteral("showexpiringcontractsprobe")));
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowReportBrowserProbe")));
    EXPECT_FALSE(CommandRegistered(QStringLiteral("ShowNothingProbe")));
    // A null name is simply not registered. Asking about it shows no box, which the count of 0
    // further down confirms.
    EXPECT_FALSE(CommandRegistered(QString()));

    RunCommand(QStringLiteral("ShowExpiringContractsProbe"), QStringLiteral("(ShowWarning=1)"));
    // A procedure that takes a text still runs when the caller gives none; it receives an empty
    // one, hence the bare "where:".
    RunCommand(QStringLiteral("ShowExpiringContractsProbe"));
    // A procedure without a parameter runs as usual and the text is dropped.
    RunCommand(QStringLiteral("ShowReportBrowserProbe"), QStringLiteral("ignored"));
    EXPECT_EQ(
        ran, (QStringList{QStringLiteral("where:(ShowWarning=1)"), QStringLiteral("where:"), QStringLiteral("plain")}));
    EXPECT_EQ(messages.count(), 0);
    RunCommand(QStringLiteral("ShowNothingProbe"), QStringLiteral("x"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("The specified procedure [ShowNothingProbe] not registered."));
}

TEST(CommandRegistry, AQueryProcedureAnswersItsTextAndRunsAsAnyOther)
{
    CommandRegistryScope scope;
    RecordingMessageService messages;
    QStringList ran;
    RegisterQueryCommand(QStringLiteral("PickProbe"), [&](const QString &arg) {
        ran << arg;
        return QStringLiteral("524|3|2|A|7");
    });
    RegisterCommand(QStringLiteral("PlainProbe"), [&] { ran << QStringLiteral("plain"); });

    EXPECT_TRUE(CommandRegistered(QStringLiteral("pickprobe")));
    const QString answer = RunCommandQuery(QStringLiteral("PickProbe"), QStringLiteral("3|2"));
    EXPECT_EQ(answer, QStringLiteral("524|3|2|A|7"));
    // Positions count from 0 between the "|" signs: 524 is 0, 3 is 1, 2 is 2, and the tail from 3
    // is "A|7".
    EXPECT_EQ(CommandIntArgument(answer, 0), 524);
    // A free text last keeps its own "|".
    EXPECT_EQ(CommandTailArgument(answer, 3), QStringLiteral("A|7"));
    // A position past the last piece gives an empty text, not an error.
    EXPECT_EQ(CommandTailArgument(answer, 9), QString());
    RunCommand(QStringLiteral("PickProbe"), QStringLiteral("ignored answer"));
    // A plain procedure does run here, but its answer is empty, so an empty answer alone does not
    // tell a plain procedure from an unknown one; only the box does.
    EXPECT_EQ(RunCommandQuery(QStringLiteral("PlainProbe")), QString());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("3|2"), QStringLiteral("ignored answer"), QStringLiteral("plain")}));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(RunCommandQuery(QStringLiteral("NoProbe")), QString());
    EXPECT_EQ(messages.lastText(), QStringLiteral("The specified procedure [NoProbe] not registered."));
}

TEST(CommandRegistry, AScopeStartsEmptyAndLeavesTheRegistryAsItWas)
{
    CommandRegistryScope outer;
    RecordingMessageService messages;
    QStringList ran;
    RegisterCommand(QStringLiteral("TeethList"), [&] { ran << QStringLiteral("outer"); });
    {
        CommandRegistryScope inner;
        // The inner scope hides the outer names instead of copying them, so TeethList can be
        // registered again without losing to the first registration.
        EXPECT_FALSE(CommandRegistered(QStringLiteral("TeethList")));
        EXPECT_TRUE(RegisteredCommandNames().isEmpty());
        RegisterCommand(QStringLiteral("TeethList"), [&] { ran << QStringLiteral("inner"); });
        RegisterCommand(QStringLiteral("ListTPA"), [&] { ran << QStringLiteral("tpa"); });
        RunCommand(QStringLiteral("TeethList"));
    }
    // Closing the inner scope drops ListTPA and brings back the outer TeethList, listed in the
    // letters it was registered with.
    EXPECT_EQ(RegisteredCommandNames(), QStringList{QStringLiteral("TeethList")});
    RunCommand(QStringLiteral("TeethList"));
    RunCommand(QStringLiteral("ListTPA"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
    EXPECT_EQ(messages.lastText(), QStringLiteral("The specified procedure [ListTPA] not registered."));
}
