// The toolkit's bilingual label: caption and font per language (a blank
// caption never blanks the label), a text style (plain, raised or shadowed),
// an optional frame, and a press that drags its form when it is movable.
#pragma once

#include "BiLingualAccessors.h"

#include <QLabel>

enum class TxTextStyle { TxNormal, Tx3D, TxShadow };

// Draws a text in the toolkit's text styles; a disabled control's text is
// drawn embossed whatever its style.
void DrawStyledText(QPainter &painter, const QRect &area, int flags, const QString &text, TxTextStyle style,
                    const QColor &fontColor, const QColor &shade, int shadowPos, bool enabled, const QPalette &palette);

class TvelLabel : public QLabel
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TvelLabel(QWidget *parent = nullptr);

    TxTextStyle TextStyle() const { return m_textStyle; }
    void setTextStyle(TxTextStyle style);
    QColor TextShade() const { return m_shade; }
    void setTextShade(const QColor &shade);
    int TextShadowPos() const { return m_shadowPos; }
    void setTextShadowPos(int offset);
    void setRectangle(bool on);
    void setRectColor(const QColor &color);
    void setRectStyle(Qt::PenStyle style);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    bool Movable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    bool ShowAccelChar() const { return m_showAccel; }
    void setShowAccelChar(bool show);
    void setFocusControl(QWidget *control) { setBuddy(control); }
    void setFontColor(const QColor &color);
    QColor fontColor() const;
    void setBackColor(const QColor &color);

    // The text to draw: the caption (data-aware labels show their field).
    virtual QString GetLabelText() const { return text(); }
    // Measures the text and resizes the label to it (with AutoSize on).
    void adjustToText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int textFlags() const;

    BiLingual m_bi;
    TxTextStyle m_textStyle = TxTextStyle::TxNormal;
    QColor m_shade;
    int m_shadowPos = 1;
    bool m_rectangle = false;
    QColor m_rectColor{Qt::black};
    Qt::PenStyle m_rectStyle = Qt::SolidLine;
    bool m_transparent = false;
    bool m_movable = false;
    bool m_autoSize = false;
    bool m_showAccel = true;
};
