// The Arabic and English pair that every bilingual control carries: caption,
// font and (for buttons) hint. The control shows the Arabic pair while it runs
// right-to-left and the English pair otherwise; when its direction changes it
// calls applyDirection(), which switches by the control's rule:
//   EachNonBlank - the caption and font switch only to a non-blank caption;
//   BothNonBlank - they switch only when both captions are non-blank.
// Hints, where the control has them, always switch, blank or not.
#pragma once

#include <QFont>
#include <QString>
#include <functional>

class QWidget;

class BiLingual
{
public:
    enum class Rule { EachNonBlank, BothNonBlank };
    using CaptionSetter = std::function<void(const QString &)>;

    BiLingual(QWidget *owner, Rule rule, CaptionSetter setCaption);

    const QString &captionA() const { return m_captionA; }
    const QString &captionE() const { return m_captionE; }
    // Stores the caption; it shows at once while the control runs in its language.
    void setCaptionA(const QString &caption);
    void setCaptionE(const QString &caption);

    const QFont &fontA() const { return m_fontA; }
    const QFont &fontE() const { return m_fontE; }
    void setFontA(const QFont &font);
    void setFontE(const QFont &font);

    const QString &hintA() const { return m_hintA; }
    const QString &hintE() const { return m_hintE; }
    void setHintA(const QString &hint);
    void setHintE(const QString &hint);
    // Hints switch with the direction only for controls that have them.
    void enableHints() { m_hasHints = true; }

    bool rightToLeft() const;
    // Shows the pair of the control's present direction by the rule.
    void applyDirection();
    // Shows the caption and font of the given language without the blank test.
    void showLanguage(bool rightToLeft);

    static bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

private:
    QWidget *m_owner;
    Rule m_rule;
    CaptionSetter m_setCaption;
    QString m_captionA, m_captionE, m_hintA, m_hintE;
    QFont m_fontA, m_fontE;
    bool m_hasHints = false;
};
