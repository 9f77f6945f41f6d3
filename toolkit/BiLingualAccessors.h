// The published bilingual members of a control, written once: _Caption_a,
// _Caption_e, _Font_a, _Font_e (and _Hint_a, _Hint_e for buttons), forwarded to
// the control's BiLingual member.
#pragma once

#include "BiLingual.h"

// Pastes into a control's class the public members that read and write its captions and fonts,
// each passing straight to the BiLingual object named by the argument. The name is substituted as
// text, so it must be a BiLingual member of the class using the macro. Because the setters go
// through that object, a new value also shows at once when its language is current. Captioned()
// relies on setCaption_e() and setCaption_a(), so a control made by it needs these names. The
// getters return copies, although BiLingual itself hands out references.
#define VEL_BILINGUAL_CAPTIONS(member)                                                                                 \
public:                                                                                                                \
    QString Caption_a() const                                                                                          \
    {                                                                                                                  \
        return member.captionA();                                                                                      \
    }                                                                                                                  \
    QString Caption_e() const                                                                                          \
    {                                                                                                                  \
        return member.captionE();                                                                                      \
    }                                                                                                                  \
    void setCaption_a(const QString &caption)                                                                          \
    {                                                                                                                  \
        member.setCaptionA(caption);                                                                                   \
    }                                                                                                                  \
    void setCaption_e(const QString &caption)                                                                          \
    {                                                                                                                  \
        member.setCaptionE(caption);                                                                                   \
    }                                                                                                                  \
    QFont Font_a() const                                                                                               \
    {                                                                                                                  \
        return member.fontA();                                                                                         \
    }                                                                                                                  \
    QFont Font_e() const                                                                                               \
    {                                                                                                                  \
        return member.fontE();                                                                                         \
    }                                                                                                                  \
    void setFont_a(const QFont &font)                                                                                  \
    {                                                                                                                  \
        member.setFontA(font);                                                                                         \
    }                                                                                                                  \
    void setFont_e(const QFont &font)                                                                                  \
    {                                                                                                                  \
        member.setFontE(font);                                                                                         \
    }

// Kept apart from the caption macro so that a control without hints does not publish them; a
// control with hints uses both on the same member. These accessors do not call enableHints(), so
// the control must do that itself for its hints to follow a change of direction. Like the macro
// above, this one leaves the class in its public section, so private members declared after it
// need their own access specifier. Each line but the last must end in a backslash, and a //
// comment inside would swallow the rest of the macro, since lines are joined before comments are
// removed.
#define VEL_BILINGUAL_HINTS(member)                                                                                    \
public:                                                                                                                \
    QString Hint_a() const                                                                                             \
    {                                                                                                                  \
        return member.hintA();                                                                                         \
    }                                                                                                                  \
    QString Hint_e() const                                                                                             \
    {                                                                                                                  \
        return member.hintE();                                                                                         \
    }                                                                                                                  \
    void setHint_a(const QString &hint)                                                                                \
    {                                                                                                                  \
        member.setHintA(hint);                                                                                         \
    }                                                                                                                  \
    void setHint_e(const QString &hint)                                                                                \
    {                                                                                                                  \
        member.setHintE(hint);                                                                                         \
    }
