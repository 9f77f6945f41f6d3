// Splits T-SQL text into tokens: words, quoted names ("x" or [x]), string
// literals ('x', N'x'), numbers, parameter markers, operators and punctuation.
// Comments are dropped. The dialect layer works on these tokens and renders
// them back as SQLite text.
#pragma once

#include <QString>
#include <QVector>

namespace sql {

enum class TokenType { Word, Quoted, String, Number, Param, Operator, LParen, RParen, Comma, Semicolon, Dot };

struct Token
{
    TokenType type = TokenType::Word;
    QString text; // Word/Number/Param/Operator: as written; Quoted/String: the value unquoted
    bool spaceBefore = false;
    bool keyword = false; // a Word the dialect reserves (SELECT, FROM, JOIN, ...)

    bool isWord(const char *upperWord) const; // case-insensitive keyword test
    bool isOp(const char *op) const { return type == TokenType::Operator && text == QLatin1String(op); }
    bool isName() const { return type == TokenType::Word || type == TokenType::Quoted; }
};

using Tokens = QVector<Token>;

// Tokens of `text`; false and *error on an unterminated literal or name.
bool tokenize(const QString &text, Tokens *tokens, QString *error);

// Index of the ")" matching the "(" at `open`; the last token when unmatched.
int closingParen(const Tokens &tokens, int open);
// The first "," in [from, end) outside parentheses, else `end`.
int topLevelComma(const Tokens &tokens, int from, int end);

// SQLite text of the tokens: names in double quotes, strings in single quotes.
QString render(const Tokens &tokens, int from = 0, int to = -1);
QString renderToken(const Token &t);

Token makeWord(const QString &text, bool spaceBefore = true);
Token makeToken(TokenType type, const QString &text, bool spaceBefore = true);

} // namespace sql
