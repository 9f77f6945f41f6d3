// A time of day kept as the integer HHMM in 16 bits. With Format24 the text
// is "09:05"; without it a twelve-hour dial with " am"/" pm" (" ص"/" م" in
// an Arabic interface), 0 reading "12:00 am".
#pragma once

#include "IntegerField.h"

#include <optional>

class IntegerTimeField : public SmallintField
{
public:
    explicit IntegerTimeField(const QString &name);

    bool Format24() const { return m_format24; }
    void SetFormat24(bool on) { m_format24 = on; }

    QString stringRule() const override;
    // Empty text clears; an hour above 23 or a minute of 60 or more raises
    // DatabaseError "Invalid Time value.".
    void SetAsString(const QString &text) override;
    QDateTime AsDateTime() const override;
    void SetAsDateTime(const QDateTime &value) override;
    bool IsValidChar(QChar c) const override;

    // The platform's time reader: "h[:mm[:ss]]" with an optional am/pm
    // designator; answers hour × 100 + minute, or nothing when unreadable.
    static std::optional<int> parseTime(const QString &text);
    static QString textOfValue(int value, bool format24);

protected:
    QString textOf(bool display) const override;
    // A control's text: "." becomes ":"; unreadable text shows
    // "Incorrect number." and leaves the field Null.
    void setTextRule(const QString &text) override;

private:
    bool m_format24 = true;
};
