// Painting, hover and click of the colour button.
#include "TqalColorButton.h"

#include "FormOf.h"
#include "Guard.h"
#include "PopupUnder.h"
#include "VelColor.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

TqalColorButton::TqalColorButton(QWidget *parent)
    : QPushButton(parent), m_bi(this, BiLingual::Rule::BothNonBlank, [this](const QString &c) { setText(c); }),
      m_hotKey(this, this, true), m_back(VelColor::fromWin(VelColor::clBtnFace)),
      m_fore(VelColor::fromWin(VelColor::clBtnText)), m_hover(VelColor::fromWin(VelColor::clBtnFace))
{
    QFont english = font();
    english.setBold(true);
    m_bi.setFontE(english);
    setCursor(Qt::PointingHandCursor);
    // Stops a dialog from making this its default button just because it has the focus; paintEvent
    // draws default buttons differently.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TqalColorButton::onClicked);
}

// An unchanged colour returns early, which saves a repaint.
void TqalColorButton::setBackColor(const QColor &color)
{
    if (color == m_back)
        return;
    m_back = color;
    update();
}

void TqalColorButton::setForeColor(const QColor &color)
{
    if (color == m_fore)
        return;
    m_fore = color;
    update();
}

void TqalColorButton::setHoverColor(const QColor &color)
{
    if (color == m_hover)
        return;
    m_hover = color;
    update();
}

void TqalColorButton::onClicked()
{
    // Without a popup menu the old button ran its click a second time; it runs once.
    if (!RunGuarded([this] { emit Click(); }))
        return;
    TakeFocusAway(this);
    // Tested after the handler has run; the QPointer reads null if the menu was destroyed
    // meanwhile.
    if (m_popup)
        PopupUnder(this, m_popup);
}

// Hovering swaps the colour in m_back itself, so BackColor() answers the hover colour until the
// pointer leaves. The flag keeps a repeated enter from saving the hover colour as the original.
void TqalColorButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    if (m_hovering)
        return;
    m_hovering = true;
    m_savedBack = m_back;
    m_back = m_hover;
    update();
}

// Without a preceding enter there is no saved colour to restore, so the event changes nothing.
void TqalColorButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    if (!m_hovering)
        return;
    m_hovering = false;
    m_back = m_savedBack;
    update();
}

bool TqalColorButton::event(QEvent *event)
{
    // Qt sends Polish before the widget is first shown, later than construction, when it has
    // normally been placed on its form.
    if (event->type() == QEvent::Polish)
        m_hotKey.join();
    return QPushButton::event(event);
}

void TqalColorButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}

// Draws from the outside in: border, style panel, colour, caption. On an 80 by 24 button with
// focus, the border leaves 78 by 22 for the panel and 74 by 18 for the fill.
void TqalColorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    if (isDefault() || hasFocus()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // One pixel less each way, because drawRect with a one-pixel pen reaches one pixel beyond
        // the rectangle's size.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    QStyleOptionButton frame;
    frame.initFrom(this);
    frame.rect = area;
    frame.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &frame, &painter, this);
    // The fill and the caption move one pixel right and down while the button is pressed.
    const QRect inside = area.adjusted(2, 2, -2, -2).translated(isDown() ? 1 : 0, isDown() ? 1 : 0);
    painter.fillRect(inside, m_back);
    // A disabled button takes the palette's text colour, not its own.
    painter.setPen(isEnabled() ? m_fore : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (isDefault() && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
