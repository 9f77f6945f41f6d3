// The toolkit's container panel: bevels and border, a plain or gradient
// background, and a caption drawn by an inner bilingual label that fills the
// client area. Title bars and tool bars of the screens are such panels; a
// movable panel drags its form.
#pragma once

#include "GradientFill.h"
#include "TvelLabel.h"

#include <QFrame>

enum class TxBevel { None, Lowered, Raised };

class TvelPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TvelPanel(QWidget *parent = nullptr);

    TvelLabel *captionLabel() const { return m_label; }
    QString Caption_a() const { return m_label->Caption_a(); }
    QString Caption_e() const { return m_label->Caption_e(); }
    void setCaption_a(const QString &caption) { m_label->setCaption_a(caption); }
    void setCaption_e(const QString &caption) { m_label->setCaption_e(caption); }
    QFont Font_a() const { return m_label->Font_a(); }
    QFont Font_e() const { return m_label->Font_e(); }
    // Only the label's font of that language; the panel takes it at the next paint.
    void setFont_a(const QFont &font);
    void setFont_e(const QFont &font);
    void setTextStyle(TxTextStyle style) { m_label->setTextStyle(style); }
    void setTextTransparent(bool transparent);
    void setTextBackColor(const QColor &color);
    bool ShowCaption() const { return m_label->isVisibleTo(this); }
    void setShowCaption(bool show);
    void setVerticalAlignment(Qt::Alignment alignment);

    void setBevelInner(TxBevel bevel);
    void setBevelOuter(TxBevel bevel);
    void setBevelWidth(int width);
    void setBorderWidth(int width);
    void setColor(const QColor &color);
    QColor Color() const { return m_color; }
    bool ParentBackground() const { return m_parentBackground; }
    // Refused (stays off) while the gradient is on.
    void setParentBackground(bool on);
    bool Movable() const { return m_movable; }
    void setMovable(bool movable);

    bool GradFill() const { return m_gradFill; }
    void setGradFill(bool on);
    void setColorFrom(const QColor &color);
    void setColorTo(const QColor &color);
    void setDirection(TxGradDir direction);

    // The client area: the panel less its border and bevels.
    QRect clientArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void relayout();

    TvelLabel *m_label;
    TxBevel m_bevelInner = TxBevel::None, m_bevelOuter = TxBevel::Raised;
    int m_bevelWidth = 1, m_borderWidth = 0;
    QColor m_color;
    bool m_parentBackground = true;
    bool m_movable = false;
    bool m_gradFill = false;
    QColor m_colorFrom, m_colorTo;
    TxGradDir m_direction = TxGradDir::TxTopToBottom;
};
