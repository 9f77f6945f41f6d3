/*
 * Parses a JSON text by recursive descent into a flat vector of nodes, in the order the values
 * begin, so a container's node stands right before those it holds. Nodes refer to one another by
 * index, since the vector grows while parsing. A string is checked once but kept as a byte range
 * of the caller's text; its escapes are decoded only when needed. A failure at any depth unwinds
 * to run(), which reports the byte reached, and read() then drops the nodes. Lookup and compact
 * writing walk the finished links and rely on the checks already made.
 */
#include "platform/base/JsonTree.h"

#include "platform/base/HexDigit.h"
#include "platform/base/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the well-formed UTF-8 sequence at p (the lead byte at or
// above 0x80), or 0: no overlong form, no surrogate, nothing past U+10FFFF.
int utf8Length(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    int n = 0;
    // Only the second byte's range depends on the lead: after e0 it starts at a0 (U+0800, nothing
    // overlong), after ed it ends at 9f (U+D7FF, before the surrogates), after f0 it starts at 90
    // (U+10000), after f4 it ends at 8f (U+10FFFF).
    unsigned char low = 0x80, high = 0xbf; // the second byte's range
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0)
            low = 0xa0;
        else if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // The length is compared first, so that p[1] and the bytes after it are read only when they
    // lie inside the text.
    if (end - p < n || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    return n;
}

// Whether a number's digits before its exponent are all 0 (it is 0, not
// a value too small for a double).
bool zeroDigits(const char *first, const char *last)
{
    // Stops at the exponent, whose digits say nothing about zero: "0.00e5" is 0 although a 5
    // stands in it.
    for (const char *p = first; p < last && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '1' && *p <= '9')
            return false;
    return true;
}

} // namespace

// One pass over one text. Each reading method starts with m_at on the first byte of its value and
// leaves it just past the last; on failure m_at stays where reading stopped, which is the byte the
// error names.
class JsonTree::Parser
{
public:
    Parser(QByteArrayView text, std::vector<Node> &nodes) : m_text(text), m_nodes(nodes) {}

    bool run(QString *error)
    {
        blanks();
        if (m_at == m_text.size())
            return fail(error, "the text holds no value");
        if (!value(0))
            return fail(error, m_why);
        blanks();
        if (m_at != m_text.size())
            return fail(error, "more text follows the value");
        return true;
    }

private:
    bool fail(QString *error, const char *why) const
    {
        if (error)
            *error = QStringLiteral("The JSON text is broken at byte %1: %2").arg(m_at).arg(QLatin1String(why));
        return false;
    }
    // Keeps the reason for run() to report and returns false, so that a caller can fail and return
    // in one statement.
    bool wrong(const char *why)
    {
        m_why = why;
        return false;
    }
    // The '\0' given at the end matches none of the characters the grammar looks for, so callers
    // may test peek() without a bounds check. A zero byte in the text looks the same, hence
    // atEnd() where the two need different messages.
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool atEnd() const { return m_at >= m_text.size(); }
    void blanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }
    // Gives an index and not a reference, because a later push_back may move all the nodes.
    int add(Kind kind)
    {
        m_nodes.push_back(Node());
        m_nodes.back().kind = kind;
        return int(m_nodes.size() - 1);
    }

    bool value(int depth)
    {
        if (atEnd())
            return wrong("the text ends where a value is due");
        switch (peek()) {
        case '{':
            return container(depth, Kind::Object);
        case '[':
            return container(depth, Kind::Array);
        case '"':
            return string();
        case 't':
            return word("true", Kind::True);
        case 'f':
            return word("false", Kind::False);
        case 'n':
            return word("null", Kind::Null);
        default:
            if (peek() == '-' || isDigit(peek()))
                return number();
            return wrong("a value is due here");
        }
    }

    // What follows the word is not looked at here: "nullx" yields a Null, and the x is then
    // refused by run() or by the container around it.
    bool word(QByteArrayView w, Kind kind)
    {
        if (m_text.size() - m_at < w.size() || m_text.sliced(m_at, w.size()) != w)
            return wrong("a value is due here (true, false and null are written in small letters)");
        m_at += w.size();
        add(kind);
        return true;
    }

    // Calls value() for each item, which may call back here. The root has depth 0, so MaxDepth
    // containers fit one inside another; the limit also bounds the recursion here and later in
    // writeCompact().
    bool container(int depth, Kind kind)
    {
        if (depth >= MaxDepth)
            return wrong("arrays and objects are nested too deep");
        const char close = kind == Kind::Object ? '}' : ']';
        const int node = add(kind);
        ++m_at;
        blanks();
        int count = 0;
        int last = -1; // the last item's (or value's) node, to chain to the next
        if (peek() == close) {
            ++m_at;
            return true;
        }
        for (;;) {
            blanks();
            // The index the coming item will get, as add() appends at the end. The previous item's
            // nested nodes are all in by now, so its link jumps over them: in [[1,2],3] the inner
            // array is node 1, its items 2 and 3, and node 1 links to node 4.
            const int item = int(m_nodes.size());
            if (last >= 0)
                m_nodes[size_t(last)].next = item;
            if (kind == Kind::Object) {
                if (peek() != '"')
                    return wrong(atEnd() ? "the text ends inside an object"
                                         : "a member's name in double quotes is due");
                if (!string())
                    return false;
                blanks();
                if (peek() != ':')
                    return wrong("a colon is due after a member's name");
                ++m_at;
                blanks();
                // A name has no nodes below it, so its value always lands on the next index. In
                // {"a":1,"b":2} the links run 1 to 2 to 3 to 4: name, value, name, value. The link
                // onward to the next member hangs on the value, not on the name.
                m_nodes[size_t(item)].next = item + 1;
                last = item + 1;
            } else {
                last = item;
            }
            if (!value(depth + 1))
                return false;
            ++count;
            blanks();
            if (peek() == ',') {
                ++m_at;
                blanks();
                // Looked for here so that a trailing comma, as in [1,], gets a message of its own.
                if (peek() == close)
                    return wrong("a value is due after a comma");
                continue;
            }
            if (peek() == close) {
                ++m_at;
                break;
            }
            return wrong(atEnd() ? "the text ends inside an array or object"
                                 : (kind == Kind::Object ? "a comma or } is due" : "a comma or ] is due"));
        }
        // Looked up by index again, since parsing the items may have moved the vector's storage.
        // The size counts members, not nodes: a name and its value are one.
        m_nodes[size_t(node)].size = count;
        return true;
    }

    // Serves for values and for member names alike. Only the range between the quotes is stored,
    // unchanged; the escaped flag tells later readers whether those bytes can be taken as they
    // are.
    bool string()
    {
        const int node = add(Kind::String);
        ++m_at; // the opening quote
        m_nodes[size_t(node)].begin = int(m_at);
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_text.data());
        const auto *end = bytes + m_text.size();
        for (;;) {
            if (atEnd())
                return wrong("the text ends inside a text value");
            const unsigned char c = bytes[m_at];
            // A quote met here always closes the string: escape() has stepped over any escaped
            // one, and the bytes of a longer UTF-8 sequence are all 0x80 or above.
            if (c == '"') {
                m_nodes[size_t(node)].end = int(m_at);
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return wrong("a control character stands unescaped in a text value");
            if (c == '\\') {
                m_nodes[size_t(node)].escaped = true;
                if (!escape())
                    return false;
                continue;
            }
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            const int n = utf8Length(bytes + m_at, end);
            if (n == 0)
                return wrong("a text value is not valid UTF-8");
            m_at += n;
        }
    }

    // Checks an escape and steps over it without decoding. text() depends on this: it reads the
    // character after a backslash, and the four digits after a u, with no checks of its own.
    bool escape()
    {
        ++m_at; // the backslash
        if (atEnd())
            return wrong("the text ends inside an escape");
        const char c = m_text[m_at];
        if (c == 'u') {
            // m_at is on the u, so five bytes are needed: the u and its four digits.
            if (m_text.size() - m_at < 5)
                return wrong("\\u takes four hexadecimal digits");
            for (int i = 1; i <= 4; ++i)
                if (hexDigitValue(m_text[m_at + i]) < 0)
                    return wrong("\\u takes four hexadecimal digits");
            m_at += 5;
            return true;
        }
        if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
            ++m_at;
            return true;
        }
        return wrong("an escape JSON does not have (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX)");
    }

    // Checks the form by JSON's grammar first, then has from_chars convert the same bytes. It must
    // take in all of them, which p == last confirms.
    bool number()
    {
        const qsizetype start = m_at;
        bool whole = true;
        if (peek() == '-')
            ++m_at;
        if (peek() == '0') {
            ++m_at;
            if (isDigit(peek()))
                return wrong("a number does not begin with 0 unless it is 0");
        } else if (isDigit(peek())) {
            while (isDigit(peek()))
                ++m_at;
        } else {
            return wrong("a digit is due in a number");
        }
        if (peek() == '.') {
            whole = false;
            ++m_at;
            if (!isDigit(peek()))
                return wrong("a digit is due after a number's point");
            while (isDigit(peek()))
                ++m_at;
        }
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (!isDigit(peek()))
                return wrong("a digit is due in a number's exponent");
            while (isDigit(peek()))
                ++m_at;
        }
        const char *first = m_text.data() + start;
        const char *last = m_text.data() + m_at;
        const int node = add(Kind::Number);
        Node &n = m_nodes[size_t(node)];
        // A whole number too large for 64 bits is no error: 9223372036854775808 fails here and is
        // read as a double below. "-0" becomes the integer 0 and loses its sign.
        if (whole) {
            const auto [p, ec] = std::from_chars(first, last, n.i);
            n.integer = ec == std::errc() && p == last;
            if (n.integer)
                return true;
        }
        const auto [p, ec] = std::from_chars(first, last, n.d);
        // A value too small for a double is refused as one too large is. Should the conversion
        // give 0 without an error, zeroDigits() tells a written zero such as 0e5 from a lost value
        // such as 1e-400.
        if (ec != std::errc() || p != last || !std::isfinite(n.d) || (n.d == 0 && !zeroDigits(first, last)))
            return wrong("a number is beyond what a double holds");
        return true;
    }

    QByteArrayView m_text;
    std::vector<Node> &m_nodes;
    qsizetype m_at = 0;
    const char *m_why = "";
};

// Replaces whatever an earlier call read, so node numbers kept from before no longer hold.
bool JsonTree::read(QByteArrayView text, QString *error)
{
    m_text = text;
    m_nodes.clear();
    // A guess at the node count that saves regrowth: 100 bytes reserve 29 nodes. The cap of 4096
    // keeps a long text from claiming much memory before it is parsed.
    m_nodes.reserve(size_t(std::min<qsizetype>(text.size() / 4 + 4, 4096)));
    if (Parser(text, m_nodes).run(error))
        return true;
    m_nodes.clear();
    return false;
}

// An unescaped name is compared byte for byte without making a QString. This expects an ASCII
// name, whose Latin-1 and UTF-8 bytes are the same.
bool JsonTree::nameIs(int node, QLatin1StringView name) const
{
    const Node &n = m_nodes[size_t(node)];
    if (n.escaped)
        return text(node) == name;
    return m_text.sliced(n.begin, n.end - n.begin) == QByteArrayView(name.data(), name.size());
}

int JsonTree::member(int object, QLatin1StringView name) const
{
    int found = -1;
    // `at` stands on a name and at + 1 on its value, whose link leads to the next name. The walk
    // does not stop at a match, so that the last of several equal names wins: {"a":1,"a":2} gives
    // node 4.
    for (int at = first(object); at >= 0; at = next(at + 1))
        if (nameIs(at, name))
            found = at + 1;
    return found;
}

QString JsonTree::text(int node) const
{
    const Node &n = m_nodes[size_t(node)];
    const QByteArrayView raw = m_text.sliced(n.begin, n.end - n.begin);
    if (!n.escaped)
        return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    // Where the bytes not yet copied begin. Cutting at a backslash never splits a UTF-8 sequence,
    // so each run converts by itself.
    qsizetype run = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\')
            continue;
        out.append(QString::fromUtf8(raw.sliced(run, i - run)));
        const char c = raw[++i];
        switch (c) {
        case 'b':
            out.append(QChar(u'\b'));
            break;
        case 'f':
            out.append(QChar(u'\f'));
            break;
        case 'n':
            out.append(QChar(u'\n'));
            break;
        case 'r':
            out.append(QChar(u'\r'));
            break;
        case 't':
            out.append(QChar(u'\t'));
            break;
        case 'u': {
            char16_t u = 0;
            for (int k = 1; k <= 4; ++k)
                u = char16_t(u * 16 + hexDigitValue(raw[i + k]));
            out.append(QChar(u)); // a pair's halves come one after the other
            i += 4;
            break;
        }
        default: // " \ /
            out.append(QLatin1Char(c));
            break;
        }
        run = i + 1;
    }
    out.append(QString::fromUtf8(raw.sliced(run)));
    return out;
}

double JsonTree::number(int node) const
{
    const Node &n = m_nodes[size_t(node)];
    // Integers beyond 2^53 may be rounded here; integer() gives them exactly.
    return n.integer ? double(n.i) : n.d;
}

// Recurses for arrays and objects without passing skip on, so it applies only to the direct
// members of the object first asked for.
void JsonTree::writeCompact(int node, JsonWriter &out, int skip) const
{
    const Node &n = m_nodes[size_t(node)];
    switch (n.kind) {
    case Kind::Null:
        out.null();
        return;
    case Kind::False:
        out.boolean(false);
        return;
    case Kind::True:
        out.boolean(true);
        return;
    case Kind::Number:
        if (n.integer)
            out.integer(n.i);
        else
            out.number(n.d);
        return;
    case Kind::String:
        // Unescaped bytes were checked in parsing and go out directly. Escaped text is decoded and
        // escaped anew, so the output has the writer's spelling of an escape, not the request's.
        if (n.escaped)
            out.string(QStringView(text(node)));
        else
            out.utf8(m_text.sliced(n.begin, n.end - n.begin));
        return;
    case Kind::Array:
        out.beginArray();
        for (int at = first(node); at >= 0; at = next(at))
            writeCompact(at, out);
        out.endArray();
        return;
    case Kind::Object: {
        // By name in the order of its characters' code points, which is
        // the order of their UTF-8 bytes (as a document read from text
        // keeps them), those of one name in their order.
        struct Member
        {
            QByteArray decoded; // an escaped name's UTF-8
            QByteArrayView name;
            int node;
        };
        std::vector<Member> members(size_t(n.size));
        size_t count = 0;
        for (int at = first(node); at >= 0; at = next(at + 1)) {
            Member &m = members[count++];
            m.node = at;
            const Node &k = m_nodes[size_t(at)];
            if (k.escaped)
                m.decoded = text(at).toUtf8();
            else
                m.name = m_text.sliced(k.begin, k.end - k.begin);
        }
        // The views point into the decoded arrays' heap data, which stays in place when the sort
        // moves a Member.
        for (Member &m : members)
            if (m_nodes[size_t(m.node)].escaped)
                m.name = m.decoded;
        // The sort must be stable: the loop below keeps the last of equal names, which has to be
        // the last in the text. {"b":1,"a":2,"b":3} comes out as {"a":2,"b":3}.
        std::stable_sort(members.begin(), members.end(), [](const Member &a, const Member &b) {
            // Compared unsigned, as a signed char would put bytes from 0x80 up before the ASCII
            // ones.
            return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
        out.beginObject();
        for (size_t i = 0; i < members.size(); ++i) {
            // Done before the test for skip, so that leaving out the last value of a repeated name
            // does not bring an earlier one back.
            if (i + 1 < members.size() && members[i + 1].name == members[i].name)
                continue; // a later one of the same name counts
            const int value = members[i].node + 1;
            if (value == skip)
                continue;
            if (m_nodes[size_t(members[i].node)].escaped)
                out.key(QStringView(text(members[i].node)));
            else
                out.utf8Key(members[i].name);
            writeCompact(value, out);
        }
        out.endObject();
        return;
    }
    }
}
