// Splitting a batch of statements: at ";" and at lines holding only GO, but
// never inside a quoted literal, a quoted name or a comment, so a value that
// holds ";" stays in its statement.
#pragma once

#include <QStringList>

namespace sql {

// The statements of `batch`, trimmed; empty ones are dropped.
QStringList splitBatch(const QString &batch);

} // namespace sql
