/*
 * These are the methods a remote client can call on the test class, and the registry that offers
 * them under their public names. A method gets a Call, reads its arguments by index and answers
 * through setResult, setArg or fail. What belongs to one instance, such as m_trail and m_inside,
 * lives in its members, while the static counters and flags are shared by all instances and read
 * by tests. testClasses ties each name to its parameter types, result type and method, so the
 * indexes used in a body must follow the order given there.
 */
#include "TestServerClass.h"

#include "platform/base/Currency.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/Session.h"

#include <QDeadlineTimer>
#include <QThread>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

using namespace remote;

namespace remotetest {

void TTest::echo(Call &c)
{
    c.setResult(c.arg(0));
}

// Doubles the integer, int64 and currency, negates the Boolean and wraps the
// text in its var parameter; answers how many arguments were null.
void TTest::types(Call &c)
{
    // Outputs 5 to 8 answer inputs 0 to 3, and 4 is both. The arguments 3, 4, 1.5, true and "a"
    // come back as 6, 8, 3, false and "<a>".
    c.setArg(5, c.argInt(0) * 2);
    c.setArg(6, c.argInt(1) * 2);
    c.setArg(7, QVariant::fromValue(c.arg(2).value<Currency>() * 2));
    c.setArg(8, !c.argBool(3));
    c.setArg(4, QStringLiteral("<") + c.argText(4) + QStringLiteral(">"));
    int nulls = 0;
    for (int i = 0; i < 5; ++i)
        nulls += c.arg(i).isValid() ? 0 : 1;
    c.setResult(nulls);
}

// "admin" may ping, "clerk" may not; any other name is refused.
void TTest::login(Call &c)
{
    // Counted before the name is looked at, so refused logins count too; tests use this to show
    // that nothing arrived.
    ++logins;
    const QString name = c.argText(0);
    if (name != QLatin1String("admin") && name != QLatin1String("clerk")) {
        c.session().discardIfNew(); // as the application's login does
        c.setResult(false);
        return;
    }
    const bool admin = name == QLatin1String("admin");
    // The clerk's login succeeds as well; the two differ in their number and in the "ping"
    // attribute, which ping reads later.
    c.session().bindUser({admin ? 1 : 2, name, {{QStringLiteral("ping"), admin}}});
    c.setResult(true);
}

void TTest::append(Call &c)
{
    // m_trail has no lock, so it depends on the calls of one instance running one after another.
    // Inside counts an overlap when they do not.
    const Inside inside(m_inside);
    m_trail += QString::number(c.argInt(0)) + QLatin1Char(',');
    c.setResult(m_trail);
}

void TTest::slowAppend(Call &c)
{
    const Inside inside(m_inside);
    // Sleeping while marked as inside widens the time in which a second call of the same instance
    // would be noticed.
    QThread::msleep(2);
    m_trail += QString::number(c.argInt(0)) + QLatin1Char(',');
    c.setResult(m_trail);
}

void TTest::niceness(Call &c)
{
    // On Linux the nice value belongs to a thread, and PRIO_PROCESS accepts a thread's id, so this
    // is the worker's own value and not that of the process.
    c.setResult(::getpriority(PRIO_PROCESS, id_t(::gettid())));
}

void TTest::ping(Call &c)
{
    const Inside inside(m_inside);
    // A missing attribute reads as false, so a user who never had it is refused like the clerk.
    if (!c.session().user().attributes.value(QStringLiteral("ping")).toBool())
        return c.fail(QStringLiteral("No right to ping"));
    c.setResult(c.argInt(0) + 1);
}

void TTest::trail(Call &c)
{
    const Inside inside(m_inside);
    c.setResult(m_trail);
}

void TTest::raise(Call &)
{
    // Leaves by an exception with neither a result nor a failure set on the call.
    throw std::runtime_error("disk full");
}

void TTest::delayed(Call &c)
{
    // Only notes the delay with the session and returns at once; sleeping here would hold the
    // thread.
    c.session().delayAnswer(int(c.argInt(0)));
    c.setResult(c.argInt(0));
}

void TTest::busy(Call &c)
{
    // Raised before the loop so that a test can see the call has begun. Setting busyEnd ends the
    // loop at its next look, about 5 ms later at most.
    ++busyNow;
    const QDeadlineTimer deadline(c.argInt(0));
    while (!busyEnd && !deadline.hasExpired())
        QThread::msleep(5);
    --busyNow;
    c.setResult(true);
}

void TTest::setSql(Call &c)
{
    c.session().providers().setSql(c.argText(0), c.argText(1));
}

void TTest::refresh(Call &c)
{
    QString error;
    if (!c.session().providers().refresh(c.argText(0), &error))
        c.fail(error);
    c.setResult(true);
}

void TTest::waitingRows(Call &c)
{
    c.setResult(c.session().providers().waitingCount());
}

// Builds a new registry at each call. ClientAppend and ClientNiceness share their bodies with
// Append and Niceness, so a difference between them comes from how they are run, and both appends
// write to the same m_trail.
std::shared_ptr<ServerClassRegistry> testClasses()
{
    using VT = ValueType;
    ServerClassInfo info = ServerClassInfo::of<TTest>(QStringLiteral("TTest"));
    info.method("Echo", {in(VT::Variant)}, VT::Variant, &TTest::echo)
        .method("Types",
                {in(VT::Integer), in(VT::Int64), in(VT::Currency), in(VT::Boolean), inOut(VT::Text), out(VT::Integer),
                 out(VT::Int64), out(VT::Currency), out(VT::Boolean)},
                VT::Integer, &TTest::types)
        .method("Login", {in(VT::Text)}, VT::Boolean, &TTest::login, Access::BeforeLogin)
        .method("Version", {}, VT::Text, &TTest::version, Access::BeforeLogin)
        .method("SetValue", {in(VT::Int64)}, VT::None, &TTest::setValue)
        .method("GetValue", {}, VT::Int64, &TTest::getValue)
        .method("Sum", {in(VT::Int64), optionalIn(VT::Int64)}, VT::Int64, &TTest::sum)
        .method("Append", {in(VT::Integer)}, VT::Text, &TTest::append)
        .method("Fail", {}, VT::Boolean, &TTest::fail)
        .method("Raise", {}, VT::Boolean, &TTest::raise)
        .method("Wait", {}, VT::Boolean, &TTest::wait)
        .method("Release", {}, VT::None, &TTest::release)
        .method("Busy", {in(VT::Integer)}, VT::Boolean, &TTest::busy)
        .method("Delayed", {in(VT::Integer)}, VT::Integer, &TTest::delayed, Access::BeforeLogin)
        .method("SetSql", {in(VT::Text), in(VT::Text)}, VT::None, &TTest::setSql)
        .method("Refresh", {in(VT::Text)}, VT::Boolean, &TTest::refresh)
        .method("Logout", {}, VT::None, &TTest::logout)
        .method("Waiting", {}, VT::Integer, &TTest::waitingRows, Access::BeforeLogin)
        .method("Ping", {in(VT::Integer)}, VT::Integer, &TTest::ping, Access::AfterLogin, Work::Quick)
        .method("Trail", {}, VT::Text, &TTest::trail, Access::AfterLogin, Work::Quick)
        .method("SlowAppend", {in(VT::Integer)}, VT::Text, &TTest::slowAppend)
        .method("Niceness", {}, VT::Integer, &TTest::niceness)
        // As a method that runs a client's SQL would be run.
        .statementsOfNextMethods(Statements::Client)
        .method("ClientAppend", {in(VT::Integer)}, VT::Text, &TTest::append)
        .method("ClientNiceness", {}, VT::Integer, &TTest::niceness);
    auto registry = std::make_shared<ServerClassRegistry>();
    registry->add(std::move(info));
    return registry;
}

} // namespace remotetest
