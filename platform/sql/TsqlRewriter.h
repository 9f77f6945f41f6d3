// Rewrites a T-SQL query or data statement, token by token, into SQLite SQL:
// schema prefixes dropped, TOP n into LIMIT, T-SQL functions mapped, string "+"
// into "||" where the operands are text, exact money sums and comparisons,
// UPDATE ... FROM ... JOIN with the target named again, and written values
// normalised by the type of their target column.
#pragma once

#include "SqlCatalog.h"
#include "SqlTokenizer.h"
#include "SqlTranslator.h"
#include "TsqlTypes.h"

#include <QHash>

namespace sql {

class TsqlRewriter
{
public:
    TsqlRewriter(const Tokens &tokens, const SqlCatalog &catalog);
    SqlTranslation run();

private:
    int closing(int open) const;  // index of the ")" matching "(" at `open`
    int topLevelComma(int from, int end) const; // first "," in [from, end) outside parentheses, else `end`
    bool isKeyword(int i) const;
    void collectTables();
    void nameExpressionColumns();
    void dropSchemaPrefixes();
    void mapFunctions();
    bool rewriteTop(QString *error);
    void rewriteConcatenation();
    void rewriteMoneySums();
    bool assigns(int op) const;
    void rewriteMoneyComparisons();
    bool rewriteDateComparisons(QString *error);
    bool rewriteUpdateFrom(QString *error);
    struct TableReference { int start = -1; int end = -1; QString table; QString alias; };
    void updateClauses(int *set, int *from, int *where) const;
    void unqualifySetTargets(int set, int *from, int *where);
    bool findTargetReference(int from, int fromEnd, TableReference *ref) const;
    int conditionEnd(int on, int fromEnd) const;
    bool cutTargetReference(int from, int fromEnd, const TableReference &ref, Tokens *conditions, QString *error);
    int dropEmptyFrom(int from);
    void addToWhere(const Tokens &conditions, int where);
    void normaliseWrites();
    // Types of the tokens as they stand now; read again after tokens move.
    TsqlTypes types() const;
    bool hasArithmetic(int from, int to) const;
    int operandStart(int op) const;
    int operandEnd(int op) const;
    QString targetTable() const;
    static QString normaliser(const ColumnType &c, QString *extraArgs);
    static bool alreadyNormal(const Token &t, const ColumnType &c);
    void wrap(int from, int to, const QString &function, const QString &extraArg = {});

    Tokens m_t;
    const SqlCatalog &m_catalog;
    QStringList m_tables;               // tables the statement names
    QHash<QString, QString> m_aliases;  // lower-case alias -> table
};

} // namespace sql
