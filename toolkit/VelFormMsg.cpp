// Builds the message form: the icon at the reading start, the message beside
// it, and the buttons centred in the bottom bar.
#include "VelFormMsg.h"

#include "MessageBoxGeometry.h"
#include "VelFonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

using namespace MessageBoxGeometry;

namespace {

// Lays out a message dialog by fixed geometry and records which button answered it. The
// constructor measures the text, sizes the form from it, places icon and text in the upper panel
// and hands the lower bar to buildButtons. A click stores its own answer and closes the dialog;
// every other way of closing passes through done, which derives an answer from the result and the
// buttons offered.
QRect freeScreen(QWidget *parent)
{
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

VelFormMsg::VelFormMsg(const MessageRequest &request, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("VelFormMsg"));
    setWindowTitle(request.caption);
    setFont(VelFonts::winFont(QStringLiteral("Tahoma"), 11));
    setLayoutDirection(request.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    QFont infoFont = VelFonts::winFont(QStringLiteral("Arial"), 16, request.rightToLeft);
    const QRect screen = freeScreen(parent);
    // The text is measured in the same font the label gets below, bold when right-to-left; a
    // different font would wrap differently and no longer fit the form.
    const QSize measured = QFontMetrics(infoFont)
                               .boundingRect(QRect(0, 0, measureWidth(screen), InfoHeight),
                                             Qt::TextWordWrap | Qt::TextExpandTabs, request.text)
                               .size();
    const QRect form = formRect(measured, screen);
    setGeometry(form);
    setFixedSize(form.size());

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("P1"));
    panel->setGeometry(0, 0, form.width(), form.height() - BarHeight);
    QLabel *icon = buildIcon(request.icon, panel);
    const QRect inner = panel->rect().adjusted(8, 4, -8, -4);
    // The 16 pixels are a gap of 8 on each side of the text. In a form 400 wide, inner is 384 wide
    // and the 64 pixel icon leaves 304 for the text.
    const int infoWidth = inner.width() - icon->width() - 16;
    // QRect's right is the last pixel inside, hence the 1 added. In the 400 wide form the
    // right-to-left icon starts at 391 + 1 - 64 = 328, and the text runs from 16 up to 320,
    // leaving the gap of 8.
    icon->move(request.rightToLeft ? inner.right() + 1 - icon->width() : inner.left(), inner.top());

    m_info = new QLabel(request.text, panel);
    m_info->setObjectName(QStringLiteral("Info"));
    m_info->setFont(infoFont);
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignVCenter | (request.rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    const int infoLeft = request.rightToLeft ? inner.left() + 8 : inner.left() + icon->width() + 8;
    m_info->setGeometry(infoLeft, inner.top(), infoWidth, inner.height());

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    bar->setGeometry(0, form.height() - BarHeight, form.width(), BarHeight);
    buildButtons(request, bar, form.width());
}

QString VelFormMsg::buttonCaption(MessageButton which, bool rightToLeft)
{
    switch (which) {
    case MessageButton::Ok:
        return rightToLeft ? QStringLiteral("موافق") : QStringLiteral("Ok");
    case MessageButton::Cancel:
        return rightToLeft ? QStringLiteral("إهمال") : QStringLiteral("Cancel");
    case MessageButton::Yes:
        return rightToLeft ? QStringLiteral("نعم") : QStringLiteral("Yes");
    case MessageButton::No:
        return rightToLeft ? QStringLiteral("لا") : QStringLiteral("No");
    case MessageButton::None:
        break;
    }
    return QString();
}

QLabel *VelFormMsg::buildIcon(MessageIcon kind, QWidget *panel)
{
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    QString name = QStringLiteral("IcInfo");
    if (kind == MessageIcon::Question) {
        pixmap = QStyle::SP_MessageBoxQuestion;
        name = QStringLiteral("IcQuestion");
    } else if (kind == MessageIcon::Error) {
        pixmap = QStyle::SP_MessageBoxCritical;
        name = QStringLiteral("IcError");
    }
    auto *icon = new QLabel(panel);
    icon->setObjectName(name);
    icon->setFixedSize(64, 64);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(48, 48));
    return icon;
}

// Buttons are placed from left to right in the order of the request and are not mirrored here, so
// the caller orders them for the reading direction.
void VelFormMsg::buildButtons(const MessageRequest &request, QWidget *bar, int barWidth)
{
    const QList<MessageButton> &order = request.buttons;
    for (int i = 0; i < order.size(); ++i) {
        const MessageButton which = order[i];
        auto *button = new QPushButton(buttonCaption(which, request.rightToLeft), bar);
        // The enum's number indexes this table, so its order must match the values None, Ok,
        // Cancel, Yes, No; a new button needs an entry here and a caption.
        static const char *names[] = {"", "BtnOk", "BtnCancel", "BtnYes", "BtnNo"};
        button->setObjectName(QString::fromLatin1(names[int(which)]));
        // Three or more buttons are packed from the left with 2 pixels between them; one or two
        // are centred instead.
        int left = i * (ButtonWidth + 2) + 2;
        if (order.size() == 1)
            left = singleButtonLeft(barWidth);
        else if (order.size() == 2)
            left = i == 0 ? pairFirstLeft(barWidth) : pairSecondLeft(barWidth);
        button->setGeometry(left, 1, ButtonWidth, ButtonHeight);
        // In a dialog, push buttons are auto-default, so a focused one would take over the Enter
        // key from the preferred button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, which] {
            m_answer = which;
            // The answer is already stored, so the base class is called directly and the
            // override's fallback is skipped.
            QDialog::done(which == MessageButton::Ok || which == MessageButton::Yes ? Accepted : Rejected);
        });
        m_buttons.insert(which, button);
        // No takes precedence over Cancel in either order: with Yes, No and Cancel, closing the
        // dialog answers No. Cancel is used only when No is absent.
        if (which == MessageButton::No || (which == MessageButton::Cancel && m_closeAnswer == MessageButton::None))
            m_closeAnswer = which;
    }
    if (QPushButton *preferred = m_buttons.value(request.defaultButton)) {
        preferred->setDefault(true);
        preferred->setFocus();
    }
}

// Escape arrives here as Rejected with no answer stored, so a Yes and No box reports No. An answer
// that is already set is never overwritten.
void VelFormMsg::done(int result)
{
    if (m_answer == MessageButton::None)
        m_answer = result == Accepted ? MessageButton::Ok : m_closeAnswer;
    QDialog::done(result);
}
