// A save whose answer did not come back twice over: the server could not be
// reached, and whether it saved is unknown. Every save made once under a
// request id raises it, so each screen tells the user the same thing.
#pragma once

#include "RemoteCallError.h"

// message() is the text a screen shows (UnansweredSaveText) in the
// interface language.
class SaveUnanswered : public RemoteCallError
{
public:
    using RemoteCallError::RemoteCallError;
};

// The text of SaveUnanswered: the server cannot be reached, the input is
// kept, and saving it again will not make it twice.
QString UnansweredSaveText(bool arabic);
