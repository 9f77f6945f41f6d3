// The server's refusals of the patient file's saves that the screens show as
// their own numbered messages, in the words the server answers with: both
// programs take them from here, so a refusal and its message stay paired.
#pragma once

#include <QString>

namespace patients {

// A card number another patient of the contract holds.
inline QString CardTakenText()
{
    return QStringLiteral("Contract card id is duplicated.");
}
// A patient the contract already follows.
inline QString AlreadyLinkedText()
{
    return QStringLiteral("This patient already following this company.");
}
// A patient some other table still names.
inline QString PatientInUseText()
{
    return QStringLiteral("Can't delete record because it appears in another related data.");
}
// A file type and number a patient holds.
inline QString PlaceTakenText()
{
    return QStringLiteral("File number already exists.");
}

} // namespace patients
