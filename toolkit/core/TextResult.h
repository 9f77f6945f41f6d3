// The result of a text conversion that can refuse its input: the converted
// text, or an error text saying why nothing was converted. Used by the
// encodings (letter pairs, Base64, URL forms) so that bad input is reported
// instead of being turned silently into garbage.
#pragma once

#include <QString>
#include <utility>

struct TextResult
{
    QString text;
    QString error;

    static TextResult success(QString value) { return {std::move(value), {}}; }
    static TextResult failure(QString why) { return {{}, std::move(why)}; }

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};
