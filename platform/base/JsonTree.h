// A JSON text read once into a flat list of its values, each pointing into
// the text, with no document made: what the server reads a save's request
// with. The reading is strict (RFC 8259): one value with blanks around it,
// texts in valid UTF-8 with no raw control character and only the escapes
// JSON has, numbers in JSON's form and within a double's range, at most
// MaxDepth arrays and objects one inside another. Anything else is refused
// with the byte where the text goes wrong and why.
//
// Values read as QJsonDocument reads them: a number written without a
// fraction or an exponent that fits 64 bits is an integer, any other a
// double; of a name given twice in one object the last counts.
#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <vector>

class JsonWriter;

class JsonTree
{
public:
    enum class Kind : quint8 { Null, False, True, Number, String, Array, Object };
    static constexpr int MaxDepth = 256;
    // The value the whole text is.
    static constexpr int Root = 0;

    // Reads `text`, which must outlive the tree; false with *error saying
    // where and why the text is no JSON (the tree is then empty).
    bool read(QByteArrayView text, QString *error);

    Kind kind(int node) const { return m_nodes[size_t(node)].kind; }
    // The items of an array, the members of an object.
    int size(int node) const { return m_nodes[size_t(node)].size; }
    // The first item of an array or name of an object's first member: each
    // name is a String node right before its value. -1 when there is none.
    int first(int node) const { return size(node) > 0 ? node + 1 : -1; }
    // The node after `node` and all it holds in its array or object (for a
    // name, its value); -1 after the last.
    int next(int node) const { return m_nodes[size_t(node)].next; }
    // The value of the object's member `name`, the last of that name; -1 when none.
    int member(int object, QLatin1StringView name) const;

    // A String's text (a name's too).
    QString text(int node) const;
    bool isInteger(int node) const { return m_nodes[size_t(node)].integer; }
    qint64 integer(int node) const { return m_nodes[size_t(node)].i; }
    // A Number as a double (an integer converted).
    double number(int node) const;

    // Writes the value as QJsonDocument's compact text of it: an object's
    // members in the order of their names, a name given twice once (with
    // its last value); `skip` (one of the object's values) is left out.
    void writeCompact(int node, JsonWriter &out, int skip = -1) const;

private:
    struct Node
    {
        Kind kind = Kind::Null;
        bool integer = false; // a Number held as an integer
        bool escaped = false; // a String with an escape in it
        int begin = 0, end = 0; // a String's bytes between its quotes
        int next = -1;
        int size = 0;
        qint64 i = 0;
        double d = 0;
    };
    class Parser;

    bool nameIs(int node, QLatin1StringView name) const;

    QByteArrayView m_text;
    std::vector<Node> m_nodes;
};
