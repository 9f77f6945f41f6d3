// How the non-visual units tell the user something: an error box or a yes/no
// question. They cannot show a window themselves (this library links no GUI),
// so the widget layer installs handlers that show the toolkit's boxes; the
// style says which kind of box the unit would show (the toolkit's own message
// form, or the plain system box of the Qal and Zep units). Tests install
// recording handlers.
#pragma once

#include <QString>
#include <functional>

namespace CoreNotice {

enum class Style { Vel, Qal, Zep };

using ErrorHandler = std::function<void(const QString &text, Style style)>;
using QuestionHandler = std::function<bool(const QString &text, bool defaultYes, Style style)>;

// Installs a handler (an empty function removes it); answers the previous one.
ErrorHandler setErrorHandler(ErrorHandler handler);
QuestionHandler setQuestionHandler(QuestionHandler handler);

// Shows the error through the handler; without one the text goes to the
// warning log.
void error(const QString &text, Style style);
// Asks through the handler; without one the answer is No (nothing changes).
bool ask(const QString &text, bool defaultYes, Style style);
// Whether a question handler is installed: someone can be asked (a program
// without windows has none).
bool canAsk();
// error(), then the silent abort of the current operation.
[[noreturn]] void errorAbort(const QString &text, Style style);

} // namespace CoreNotice
