// Writer and readers of the account texts.
#include "common/AccountText.h"

#include "toolkit/core/VelText.h"

namespace {

// The writer, the reader and CanCarryInAccountText share this one character, so the check refuses
// exactly the texts that FieldReader would split.
constexpr QChar Separator = u'|';

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Cuts fields off the front of a text: a leading "|" is dropped, then the
// field runs up to the next "|" or the end. Empty fields stay in place.
class FieldReader
{
public:
    explicit FieldReader(QStringView text) : m_rest(text) {}

    // A lone "|" counts as the end, so "K|TRUE|TRUE|TRUE|TRUE|" gives one entry and not a second
    // one with an empty key.
    bool atEnd() const { return m_rest.isEmpty() || m_rest == QStringView(u"|"); }

    QStringView next()
    {
        // Only one separator is dropped per call, which keeps empty fields: "a||b" gives "a", then
        // an empty field, then "b".
        if (m_rest.startsWith(Separator))
            m_rest = m_rest.mid(1);
        const qsizetype end = m_rest.indexOf(Separator);
        const QStringView field = end < 0 ? m_rest : m_rest.left(end);
        // The separator stays at the front of the rest for the next call to drop. After the last
        // field the rest is empty, so further calls return empty fields.
        m_rest = end < 0 ? QStringView() : m_rest.mid(end);
        return field;
    }

    int32_t nextInt() { return Vel::StrToIntZero(next()); }
    bool nextBool() { return Vel::TextIsTrue(next()); }

private:
    // A view into the caller's text, as are the fields next() returns: the text must outlive the
    // reader, and a field that is kept needs toString().
    QStringView m_rest;
};

// Takes five fields in the order UserInfoToText writes them. Each read moves the shared reader on,
// so swapping two lines would swap two rights.
TzSecUsersFormPreviliges readEntry(FieldReader &reader, const ScreenRegistry &registry, bool rightToLeft)
{
    TzSecUsersFormPreviliges entry;
    entry.ScreenKey = reader.next().toString();
    // The text carries no titles, so they are looked up by the key, which must be read first.
    entry.ScreenNameA = registry.caption(entry.ScreenKey, rightToLeft);
    entry.ScreenNameE = entry.ScreenNameA;
    entry.CanOperate = reader.nextBool();
    entry.CanAdd = reader.nextBool();
    entry.CanEdit = reader.nextBool();
    entry.CanDel = reader.nextBool();
    return entry;
}

} // namespace

bool CanCarryInAccountText(QStringView field)
{
    return !field.contains(Separator);
}

std::optional<AccountTexts> UserInfoToText(const TzSecUserInfo &user, const UserPrivilegeList &privileges)
{
    // Of the user fields only the name can hold "|"; the others are decimal numbers, TRUE or
    // FALSE.
    if (!CanCarryInAccountText(user.User_name))
        return std::nullopt;
    const TzSecUsersPreviliges &r = user.secUser;
    // Position alone identifies a field, so this order must stay the same as the order of reads in
    // ReadUserText.
    const QStringList userFields{QString::number(user.User_id),
                                 QString::number(user.Doctor_id),
                                 boolText(user.IS_Analyzes),
                                 boolText(user.IS_Radiology),
                                 user.User_name,
                                 QString::number(user.Parent_ID),
                                 boolText(r.CanAddGroup),
                                 boolText(r.CanDelGroup),
                                 boolText(r.CanAddUser),
                                 boolText(r.CanDelUser),
                                 boolText(r.CanEditPerm),
                                 boolText(r.CanViewUserLog)};

    QStringList rightsFields;
    rightsFields.reserve(privileges.size() * 5);
    for (const TzSecUsersFormPreviliges &entry : privileges) {
        // One key that cannot be carried refuses both texts; the entry is not skipped.
        if (!CanCarryInAccountText(entry.ScreenKey))
            return std::nullopt;
        rightsFields << entry.ScreenKey << boolText(entry.CanOperate) << boolText(entry.CanAdd)
                     << boolText(entry.CanEdit) << boolText(entry.CanDel);
    }
    return AccountTexts{userFields.join(Separator), rightsFields.join(Separator)};
}

TzSecUserInfo ReadUserText(QStringView userText)
{
    FieldReader reader(userText);
    TzSecUserInfo user;
    user.User_id = reader.nextInt();
    user.Doctor_id = reader.nextInt();
    user.IS_Analyzes = reader.nextBool();
    user.IS_Radiology = reader.nextBool();
    user.User_name = reader.next().toString();
    user.Parent_ID = reader.nextInt();
    user.secUser.CanAddGroup = reader.nextBool();
    user.secUser.CanDelGroup = reader.nextBool();
    user.secUser.CanAddUser = reader.nextBool();
    user.secUser.CanDelUser = reader.nextBool();
    user.secUser.CanEditPerm = reader.nextBool();
    user.secUser.CanViewUserLog = reader.nextBool();
    return user;
}

UserPrivilegeList ReadRightsText(QStringView rightsText, const ScreenRegistry &registry, bool rightToLeft)
{
    UserPrivilegeList entries;
    FieldReader reader(rightsText);
    // Each next() shortens a rest that is not empty, so the loop ends for any text, even one cut
    // short inside a group.
    while (!reader.atEnd())
        entries.append(readEntry(reader, registry, rightToLeft));
    return entries;
}

void LoadAccountInfo(QStringView userText, QStringView rightsText, const ScreenRegistry &registry, bool rightToLeft,
                     TzSecUserInfo &user, UserPrivilegeList &privileges)
{
    user = ReadUserText(userText);
    // Only a text of length zero takes the branch with all rights; a lone "|" is read by
    // ReadRightsText and leaves `privileges` empty.
    if (!rightsText.isEmpty()) {
        privileges = ReadRightsText(rightsText, registry, rightToLeft);
        return;
    }
    // The loop below appends, so the entries of an earlier user must go first.
    privileges.clear();
    for (const TScreen_List &screen : registry.entries())
        privileges.append(
            TzSecUsersFormPreviliges{screen.Key, screen.ScreenNameA, screen.ScreenNameE, true, true, true, true});
}
