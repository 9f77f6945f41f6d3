// How a save that numbers or copies rows is made once under the request id
// its call carries (SaveRequests): the method's own work and the record of
// its answer are one transaction (WriteTransaction's Enclosing scope holds
// the method's transactions), so a save sent again because its answer was
// lost answers what the first answered and writes nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace remote {
class Call;
}

namespace SaveOnce {

// Where a save's call carries its request id.
enum class IdIn {
    Row, // the field "requestId" of the JSON object that is argument 0
    LastArgument, // the last argument, an optional text (null when left out)
};

// Runs `serve`, which answers `call` by its result as the method always has,
// under the request id the call carries; without one it only runs it. The
// same id sent again with the same arguments by the same user is answered
// with the result recorded and writes nothing; an id that is no UUID text, or
// that was used for other arguments or by another user, fails the call and
// writes nothing. A user who holds neither Add nor Edit on any of
// `screenKeys` (the screens whose rights the save asks) is refused by `serve`
// as without an id: his id is not looked up, so he is told he may not save,
// not whether the id was used. A save that fails or is refused (the call fails, or one of
// its transactions ends without commit, or none commits) keeps no record, so
// sending it again is safe. `method` is "Class.Method".
void Serve(remote::Call &call, const QString &method, IdIn where, const QStringList &screenKeys,
           const std::function<void()> &serve);

} // namespace SaveOnce
