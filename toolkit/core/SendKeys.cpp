// The key-text reader; see SendKeys.h.
#include "SendKeys.h"

#include <algorithm>
#include <array>

namespace {

// Turns a key text into press, release, tap, type and message steps in one pass from left to
// right; nothing is sent to the system here. ParseSendKeys builds a Reader for one text, and its
// loop has readOne handle the next character, with "{" passed on to readNamed. The modifiers held
// and the group flag are the state shared along the way: hold adds a modifier, and keyDone
// releases them after a key unless a group is open. Names in braces become codes through
// SendKeysVirtualKey, which tries the table and then the F keys.
struct KeyName
{
    const char16_t *name;
    int code;
};

const std::array<KeyName, 25> keyNames{{
    {u"BKSP", 8},   {u"BS", 8},     {u"BACKSPACE", 8},    {u"BREAK", 3}, {u"CAPSLOCK", 20},
    {u"CLEAR", 12}, {u"DEL", 46},   {u"DELETE", 46},      {u"DOWN", 40}, {u"END", 35},
    {u"ENTER", 13}, {u"ESC", 27},   {u"ESCAPE", 27},      {u"HELP", 47}, {u"HOME", 36},
    {u"INS", 45},   {u"LEFT", 37},  {u"NUMLOCK", 144},    {u"PGDN", 34}, {u"PGUP", 33},
    {u"PRTSC", 42}, {u"RIGHT", 39}, {u"SCROLLLOCK", 145}, {u"TAB", 9},   {u"UP", 38},
}};

constexpr int VkShift = 16;
constexpr int VkControl = 17;
constexpr int VkMenu = 18;
constexpr int VkReturn = 13;
constexpr int VkNumLock = 144;

using Step = Qal::SendKeyStep;

class Reader
{
public:
    explicit Reader(QStringView keys) : m_keys(keys) {}

    Qal::SendKeysPlan read()
    {
        Qal::SendKeysPlan plan;
        // An empty text returns here with no steps and complete still false.
        if (m_keys.isEmpty())
            return plan;
        plan.complete = true;
        while (m_at < m_keys.size()) {
            if (!readOne()) {
                plan.complete = false;
                break;
            }
        }
        // Runs after a failed read as well, so a modifier pressed before the failure still gets
        // its release step.
        releaseAll();
        plan.steps = m_steps;
        return plan;
    }

private:
    bool readOne()
    {
        const QChar c = m_keys[m_at];
        switch (c.unicode()) {
        case u'+':
            hold(VkShift);
            ++m_at;
            return true;
        case u'^':
            hold(VkControl);
            ++m_at;
            return true;
        case u'%':
            hold(VkMenu);
            ++m_at;
            return true;
        // The group is a flag, not a depth: the first ")" ends it. "+(ab)" gives press 16, type a,
        // type b, release 16.
        case u'(':
            m_group = true;
            ++m_at;
            return true;
        case u')':
            m_group = false;
            releaseAll();
            ++m_at;
            return true;
        case u'~':
            tap(VkReturn);
            ++m_at;
            keyDone();
            return true;
        case u'{':
            return readNamed();
        default:
            typeChar(c);
            ++m_at;
            keyDone();
            return true;
        }
    }

    bool readNamed()
    {
        // Must come before the search for the closing brace, which would stop at the first "}" and
        // yield an empty name.
        if (m_keys.mid(m_at, 3) == u"{}}") {
            typeChar(u'}');
            m_at += 3;
            keyDone();
            return true;
        }
        const qsizetype close = m_keys.indexOf(u'}', m_at + 1);
        if (close < 0) {
            message(QStringLiteral("No Close"));
            return false;
        }
        const QStringView content = m_keys.mid(m_at + 1, close - m_at - 1);
        // Moves past the brace before the name is judged, so reading goes on behind an invalid
        // name.
        m_at = close + 1;
        if (content == u"{") {
            typeChar(u'{');
            keyDone();
            return true;
        }
        QStringView name = content;
        int count = 1;
        // "{DOWN 3}" gives the name DOWN and count 3. A count of 0 adds no tap, yet keyDone still
        // releases the modifiers.
        if (const qsizetype blank = content.indexOf(u' '); blank >= 0) {
            name = content.left(blank);
            bool ok = false;
            count = content.mid(blank + 1).trimmed().toInt(&ok);
            if (!ok || count < 0)
                name = content; // not a name followed by a number
        }
        // Upper-casing makes names match in either case, since the table holds capitals only.
        const int code = Qal::SendKeysVirtualKey(name.toString().toUpper().left(20));
        if (code < 0) {
            message(QStringLiteral("Invalid Key Name"));
            return true;
        }
        for (int i = 0; i < count; ++i) {
            if (code == VkNumLock)
                m_steps.append({Step::Kind::ToggleNumLock, code, false, {}, {}});
            else
                tap(code);
        }
        keyDone();
        return true;
    }

    void hold(int code)
    {
        // A modifier already down is not pressed again, so "++a" gives one press and one release.
        if (m_held.contains(code))
            return;
        m_held.append(code);
        m_steps.append({Step::Kind::Press, code, false, {}, {}});
    }

    void releaseAll()
    {
        for (int code : std::as_const(m_held))
            m_steps.append({Step::Kind::Release, code, false, {}, {}});
        m_held.clear();
    }

    void keyDone()
    {
        if (!m_group)
            releaseAll();
    }

    void tap(int code) { m_steps.append({Step::Kind::Tap, code, Qal::IsExtendedKey(code), {}, {}}); }
    void typeChar(QChar c) { m_steps.append({Step::Kind::TypeChar, 0, false, c, {}}); }
    void message(const QString &text) { m_steps.append({Step::Kind::Message, 0, false, {}, text}); }

    // A view, not a copy: the text must outlive the reader, which ParseSendKeys uses up within one
    // call.
    QStringView m_keys;
    qsizetype m_at = 0;
    bool m_group = false;
    // Modifier codes pressed but not yet released, without duplicates and in the order they went
    // down.
    QList<int> m_held;
    QList<Step> m_steps;
};

} // namespace

namespace Qal {

int SendKeysVirtualKey(QStringView name)
{
    for (const KeyName &k : keyNames)
        if (name == QStringView(k.name))
            return k.code;
    // The size test comes first and guards the indexing. "F5" gives 116 and "F16" gives 127; "F05"
    // is refused for its zero, and "F17" passes here but fails the range test below.
    const bool digitsAfterF = name.size() >= 2 && name.size() <= 3 && name[0] == u'F' && name[1] != u'0'
                              && std::all_of(name.begin() + 1, name.end(), [](QChar c) { return c.isDigit(); });
    if (digitsAfterF) {
        const int n = name.mid(1).toInt();
        if (n >= 1 && n <= 16)
            return 111 + n;
    }
    return -1;
}

bool IsExtendedKey(int virtualKey)
{
    return (virtualKey >= 33 && virtualKey <= 40) || virtualKey == 45 || virtualKey == 46;
}

SendKeysPlan ParseSendKeys(QStringView keys)
{
    return Reader(keys).read();
}

} // namespace Qal
