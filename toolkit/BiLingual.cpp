// Switches a control's caption, font and hint by its direction.
#include "BiLingual.h"

#include <QWidget>

// Keeps a control's texts and fonts in two languages and pushes the pair matching the owner's
// direction to it. Each setter stores its value first and touches the owner only while that
// language is showing; applyDirection() later brings out the stored values. Both fonts start as
// the font the owner has at construction, so a language given no font of its own keeps that look.
// The owner is held as a plain pointer and must outlive this object, and setCaption must be
// callable because it is invoked without a test.
BiLingual::BiLingual(QWidget *owner, Rule rule, CaptionSetter setCaption)
    : m_owner(owner), m_rule(rule), m_setCaption(std::move(setCaption)), m_fontA(owner->font()), m_fontE(owner->font())
{}

bool BiLingual::rightToLeft() const
{
    return m_owner->layoutDirection() == Qt::RightToLeft;
}

void BiLingual::setCaptionA(const QString &caption)
{
    m_captionA = caption;
    if (rightToLeft())
        m_setCaption(caption);
}

void BiLingual::setCaptionE(const QString &caption)
{
    m_captionE = caption;
    if (!rightToLeft())
        m_setCaption(caption);
}

void BiLingual::setFontA(const QFont &font)
{
    m_fontA = font;
    if (rightToLeft())
        m_owner->setFont(font);
}

void BiLingual::setFontE(const QFont &font)
{
    m_fontE = font;
    if (!rightToLeft())
        m_owner->setFont(font);
}

// The tooltip is set here whether or not enableHints() was called; that flag governs only
// applyDirection().
void BiLingual::setHintA(const QString &hint)
{
    m_hintA = hint;
    if (rightToLeft())
        m_owner->setToolTip(hint);
}

void BiLingual::setHintE(const QString &hint)
{
    m_hintE = hint;
    if (!rightToLeft())
        m_owner->setToolTip(hint);
}

void BiLingual::applyDirection()
{
    const bool rtl = rightToLeft();
    const QString &caption = rtl ? m_captionA : m_captionE;
    // With "Save" in English and a blank Arabic caption, turning right-to-left leaves "Save"
    // showing under both rules. Turning left-to-right shows "Save" under EachNonBlank, while
    // BothNonBlank switches nothing.
    const bool switches =
        m_rule == Rule::EachNonBlank ? !isBlank(caption) : !isBlank(m_captionA) && !isBlank(m_captionE);
    if (switches)
        showLanguage(rtl);
    if (m_hasHints)
        m_owner->setToolTip(rtl ? m_hintA : m_hintE);
}

// The language comes from the argument and not from the owner's direction, so a caller can show
// the pair that the direction would not choose.
void BiLingual::showLanguage(bool rightToLeft)
{
    m_setCaption(rightToLeft ? m_captionA : m_captionE);
    m_owner->setFont(rightToLeft ? m_fontA : m_fontE);
}
