// The one way text typed by a user enters an SQL statement: as a quoted
// literal whose quotes are doubled, and, inside a LIKE pattern, with the
// wildcard characters "%" and "_" and the class opener "[" escaped as the
// one-character classes "[%]", "[_]" and "[[]", so they match only
// themselves. Screens whose search boxes treat "*" as "any text" ask for
// that explicitly. Numbers typed by a user are parsed as numbers first and
// written back as digits, never pasted as typed.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

class SqlText
{
public:
    enum class Star { Literal, AnyText };

    // 'text' with every ' doubled: O'Brien gives 'O''Brien'.
    static QString quoted(QStringView text);
    // The LIKE pattern that matches exactly `text`; with Star::AnyText each
    // "*" becomes "%" (any run of characters). Not quoted.
    static QString likePattern(QStringView text, Star star = Star::Literal);
    // Pattern `prefix` + escaped text + `suffix`, quoted: likeLiteral(u"a_b", u"", u"%")
    // gives 'a[_]b%', the literal of a "starts with" search. prefix and suffix
    // are the caller's own wildcards and are not escaped.
    static QString likeLiteral(QStringView text, QStringView prefix, QStringView suffix, Star star = Star::Literal);

    // A whole number typed by a user: optional sign, ASCII or Arabic-Indic
    // digits, blanks around it ignored. nullopt for anything else, including
    // an empty text and a value outside 64 bits.
    static std::optional<int64_t> parseInteger(QStringView text);
    // As parseInteger, limited to the 32-bit range of the database's int columns.
    static std::optional<int32_t> parseInt32(QStringView text);
};
