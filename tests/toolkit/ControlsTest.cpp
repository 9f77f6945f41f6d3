// The bilingual controls one by one: label drawing and sizing, the panel's
// gradient and caption, check box and radio button links, the page control's
// hidden tabs and Ctrl+Tab, the Qal controls' caption rules, anchors, hot keys
// and single click, the keyboard layout following the focus, and finding open
// forms by name.
#include "support/TestSupport.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/GradientFill.h"
#include "toolkit/KeyboardSwitcher.h"
#include "toolkit/QalAnchors.h"
#include "toolkit/TqalCheckBox.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TqalSpeedButton.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelIconButton.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelTabSheet.h"
#include "platform/os/KeyboardLayouts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixed RGB32 format matters because QImage equality also compares formats; onBackground
// builds its images in the same one, so the two can be compared directly.
QImage render(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture as a widget shows it over its background.
QImage onBackground(const QPixmap &picture, const QWidget &widget)
{
    QImage image(picture.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before the picture is drawn; transparent
    // parts of the picture then show the widget's window colour.
    image.fill(widget.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, picture);
    return image;
}

// The comparison is exact: a blended pixel at the edge of a smoothed letter does not count, so a
// true result needs at least one pixel of the pure colour.
bool imageHas(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

TEST(TvelLabel, DisabledShadowLabelIsEmbossedWithoutItsShadow)
{
    TvelLabel label;
    label.resize(120, 30);
    label.setCaption_e(QStringLiteral("WWWW"));
    label.setTextStyle(TxTextStyle::TxShadow);
    // Red is used by nothing else set on this label, so a red pixel means that the shadow was
    // drawn.
    label.setTextShade(QColor(255, 0, 0));
    label.setTextShadowPos(2);
    EXPECT_TRUE(imageHas(render(label), QColor(255, 0, 0)));
    label.setEnabled(false);
    const QImage disabled = render(label);
    EXPECT_FALSE(imageHas(disabled, QColor(255, 0, 0)));
    // The palette's light colour is what an embossed text leaves behind; without this check a
    // label that painted nothing at all while disabled would pass.
    EXPECT_TRUE(imageHas(disabled, label.palette().color(QPalette::Light)));
}

TEST(TvelLabel, AutoSizeKeepsAHeightWhenEmptyAndTheRightEdgeWhenRightAligned)
{
    QWidget parent;
    auto *label = new TvelLabel(&parent);
    label->setGeometry(200, 10, 101, 21);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setCaption_e(QString());
    label->setAutoSize(true);
    // With no text to measure, the automatic size must not collapse the label to nothing.
    EXPECT_GT(label->height(), 5);
    label->setCaption_e(QStringLiteral("A much longer caption"));
    // The label started at x 200 with width 101, so its right edge is 301. The longer caption
    // makes it wider, and it must move left by the same amount to keep that edge.
    EXPECT_EQ(label->x() + label->width(), 301);
    EXPECT_GT(label->width(), 101);
}

TEST(GradientFill, BandColoursAndDirections)
{
    // Bands run from 0, the pure start colour, to 254, the pure end colour. The middle band 127
    // lies at 255 * 127 / 254 = 127.5, hence the 128 expected below.
    EXPECT_EQ(GradientBandColor(Qt::black, Qt::white, 0), QColor(Qt::black));
    EXPECT_EQ(GradientBandColor(Qt::black, Qt::white, 254), QColor(Qt::white));
    EXPECT_EQ(GradientBandColor(Qt::black, Qt::white, 127), QColor(128, 128, 128)); // rounded, not truncated

    struct Case
    {
        TxGradDir direction;
        QPoint startPixel; // where the start colour sits
        QPoint endPixel; // where the end colour sits
    } cases[] = {
        {TxGradDir::TxTopToBottom, {50, 0}, {50, 255}},    {TxGradDir::TxBottomToTop, {50, 255}, {50, 0}},
        {TxGradDir::TxLeftToRight, {0, 50}, {255, 50}},    {TxGradDir::TxRightToLeft, {255, 50}, {0, 50}},
        {TxGradDir::TxCenterToEdges, {128, 128}, {0, 0}},  {TxGradDir::TxEdgesToCenter, {0, 0}, {128, 128}},
        {TxGradDir::TxHCenterToEdges, {50, 128}, {50, 0}}, {TxGradDir::TxVCenterToEdges, {128, 50}, {0, 50}},
        {TxGradDir::TxTopLeft, {0, 0}, {255, 255}},        {TxGradDir::TxBottomRight, {255, 255}, {0, 0}},
        {TxGradDir::TxEllipticIn, {0, 0}, {128, 128}},     {TxGradDir::TxEllipticOut, {128, 128}, {0, 0}},
    };
    // Each direction gets an image of its own, and the direction's number is added to a failure
    // message to tell which case broke.
    for (const Case &c : cases) {
        QImage image(256, 256, QImage::Format_RGB32);
        // Green is neither an end colour nor a grey between them, so any green left after the fill
        // marks a pixel the gradient did not cover.
        image.fill(Qt::green);
        QPainter painter(&image);
        GradientFill(painter, 256, 256, c.direction, Qt::black, Qt::white);
        // The painter is ended before the pixels are read, so that all drawing has reached the
        // image.
        painter.end();
        // Each end may be off by 8 grey levels, 0 to 8 for black and 247 to 255 for white, because
        // the sampled pixel need not lie in the outermost band.
        EXPECT_LE(qGray(image.pixel(c.startPixel)), 8) << int(c.direction);
        EXPECT_GE(qGray(image.pixel(c.endPixel)), 247) << int(c.direction);
        EXPECT_FALSE(imageHas(image, Qt::green)) << int(c.direction);
    }
}

TEST(TvelPanel, GradientRefusesParentBackgroundAndCaptionCanBeHidden)
{
    TvelPanel panel;
    // Parent background is requested both before and after the gradient is switched on; the flag
    // has to read false after both requests.
    panel.setParentBackground(true);
    panel.setGradFill(true);
    panel.setParentBackground(true);
    EXPECT_FALSE(panel.ParentBackground());

    panel.resize(200, 40);
    panel.setCaption_e(QStringLiteral("Patient data"));
    panel.setShowCaption(false);
    // Gradient, parent background, bevel and caption are all off, so the pixel at (100, 20), the
    // middle of the 200 by 40 panel, can only show the panel's own colour.
    panel.setGradFill(false);
    panel.setParentBackground(false);
    panel.setColor(QColor(10, 20, 30));
    panel.setBevelOuter(TxBevel::None);
    const QImage plain = render(panel);
    EXPECT_EQ(plain.pixelColor(100, 20), QColor(10, 20, 30));
    // White does not occur in the dark plain panel, so it tells whether the caption was painted.
    // The same render is checked with the caption hidden and then shown, which proves that the
    // first check could fail.
    panel.captionLabel()->setFontColor(Qt::white);
    EXPECT_FALSE(imageHas(render(panel), Qt::white));
    panel.setShowCaption(true);
    EXPECT_TRUE(imageHas(render(panel), Qt::white));
}

TEST(TvelPanel, CaptionFontFollowsTheLanguageAtThePaint)
{
    QFont arabic(QStringLiteral("Noto Naskh Arabic"));
    arabic.setPixelSize(15);
    QFont english(QStringLiteral("Tahoma"));
    english.setPixelSize(11);
    TvelPanel panel;
    panel.setFont_a(arabic);
    panel.setFont_e(english);
    panel.setLayoutDirection(Qt::RightToLeft);
    // The test sets no caption, so this text is the one the panel starts with in Arabic.
    EXPECT_EQ(panel.captionLabel()->text(), QStringLiteral("أكتب العنوان"));
    // The image is thrown away; the call is needed because it makes the panel paint, and the
    // label's font is expected to be the Arabic one after a paint.
    render(panel);
    EXPECT_EQ(panel.captionLabel()->font(), arabic);
}

TEST(LinkedControls, CheckBoxAndRadioButtonEnableTheirControl)
{
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *box = new TvelCheckBox(&form);
    box->setControl(edit);
    // Linking alone is enough to disable the edit, since the box starts unchecked; no click is
    // needed first.
    EXPECT_FALSE(edit->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    // The text is set while the edit is enabled and read after it is disabled, to show that
    // unchecking the box does not clear what was typed.
    edit->setText(QStringLiteral("kept"));
    box->click();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("kept"));

    auto *other = new QLineEdit(&form);
    auto *radio = new TvelRadioButton(&form);
    radio->setControl(other);
    // Only the linked control follows the unchecked state; the radio button itself must stay
    // usable, or nobody could check it.
    EXPECT_TRUE(radio->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    radio->setChecked(true);
    EXPECT_TRUE(other->isEnabled());

    EXPECT_EQ(TvelCheckBox::PictureName(TxCheckBoxStyles::cbsStyle_3, true), QStringLiteral("CheckBox3_ON"));
    EXPECT_EQ(TvelCheckBox::PictureName(TxCheckBoxStyles::cbsStyle_1, false), QStringLiteral("CheckBox1_OFF"));
}

TEST(TvelCheckBox, PaintsThePictureOfItsStyleAtTheLeadingEdgeAndItsTextStyle)
{
    TvelCheckBox box;
    box.resize(140, 16);
    box.setCaption_e(QStringLiteral("WWWW"));
    box.setCaption_a(QStringLiteral("نشط"));
    // Holds the pictures seen so far. Each new one is compared with all before it, so the 4 styles
    // in 2 states give 8 pictures and 28 comparisons.
    std::vector<QImage> pictures;
    for (const auto style : {TxCheckBoxStyles::cbsStyle_1, TxCheckBoxStyles::cbsStyle_2, TxCheckBoxStyles::cbsStyle_3,
                             TxCheckBoxStyles::cbsStyle_4}) {
        box.setStyle(style);
        for (const bool checked : {false, true}) {
            box.setChecked(checked);
            // Cropping to the picture's rectangle keeps the caption out of the comparison.
            const QImage shown = render(box).copy(box.PictureRect());
            const QImage picture = onBackground(TvelCheckBox::Picture(style, checked), box);
            EXPECT_EQ(shown, picture) << int(style) << checked;
            for (const QImage &other : pictures)
                EXPECT_NE(picture, other) << "each style and state has its own picture";
            pictures.push_back(picture);
        }
    }
    box.setLayoutDirection(Qt::RightToLeft);
    // The box is 140 wide and the picture 16, so with right-to-left layout the leading edge puts
    // the picture at x 124.
    EXPECT_EQ(box.PictureRect(), QRect(140 - 16, 0, 16, 16));
    // The loop above ended with style 4 checked, and the change of direction must not alter that,
    // so this is the picture to expect.
    EXPECT_EQ(render(box).copy(box.PictureRect()),
              onBackground(TvelCheckBox::Picture(TxCheckBoxStyles::cbsStyle_4, true), box));
    EXPECT_EQ(box.text(), QStringLiteral("نشط"));

    box.setLayoutDirection(Qt::LeftToRight);
    // Shade and shadow position are set while the text style is still plain, to show that they
    // have no effect until the style asks for a shadow.
    box.setTextShade(QColor(255, 0, 0));
    box.setTextShadowPos(2);
    EXPECT_FALSE(imageHas(render(box), QColor(255, 0, 0))) << "plain text shows no shade";
    box.setTextStyle(TxTextStyle::TxShadow);
    EXPECT_TRUE(imageHas(render(box).copy(box.TextRect()), QColor(255, 0, 0)));
    // As with the label, a disabled box must drop the coloured shadow although its style still
    // asks for one.
    box.setEnabled(false);
    EXPECT_FALSE(imageHas(render(box), QColor(255, 0, 0)));
}

TEST(LinkedControls, EnterInACheckBoxMovesToTheNextControl)
{
    QWidget form;
    // Qt's tab order follows the order of creation, so Enter should lead from vel to qal to last.
    auto *vel = new TvelCheckBox(&form);
    auto *qal = new TqalCheckBox(&form);
    auto *last = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    // Focus is only given within an active window, so the test stops here if the window does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    vel->setFocus();
    QTest::keyClick(vel, Qt::Key_Return);
    EXPECT_TRUE(qal->hasFocus());
    // Enter must only move the focus; a toggle on the way would change data without the user
    // noticing.
    EXPECT_FALSE(vel->isChecked());
    QTest::keyClick(qal, Qt::Key_Return);
    EXPECT_TRUE(last->hasFocus());
}

TEST(TvelIconButton, ButtonsOfOneGroupGoDownOneAtATime)
{
    QWidget form;
    auto *a = new TvelIconButton(&form);
    auto *b = new TvelIconButton(&form);
    auto *other = new TvelIconButton(&form);
    a->setGroupIndex(1);
    b->setGroupIndex(1);
    other->setGroupIndex(2);
    // This button belongs to group 2 and is down from the start, so the clicks in group 1 show
    // whether a group releases buttons outside itself.
    other->setDown(true);
    a->click();
    EXPECT_TRUE(a->Down());
    b->click();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(other->Down());
    b->click(); // a down button stays down without AllowAllUp
    EXPECT_TRUE(b->Down());
    // With AllowAllUp set on the button clicked, the same click that had no effect before now
    // releases it, leaving group 1 with no button down.
    b->setAllowAllUp(true);
    b->click();
    EXPECT_FALSE(b->Down());
}

// A form with a page control of three pages, each holding one edit that the tests send keys to.
// Entry i of sheets and edits belongs to the page at index i as created. The third page has no
// Arabic caption, which the language test relies on.
struct Pages
{
    Pages()
    {
        fx = new TvelForm(&form);
        control = new TvelPageControl(&form);
        const char *english[] = {"General", "Contracts", "Notes"};
        const char *arabic[] = {"عام", "العقود", ""};
        for (int i = 0; i < 3; ++i) {
            auto *sheet = new TvelTabSheet;
            sheet->setCaption_e(QString::fromUtf8(english[i]));
            // The captions are narrow literals holding UTF-8 bytes, so they must be decoded as
            // UTF-8 for the Arabic letters to survive.
            sheet->setCaption_a(QString::fromUtf8(arabic[i]));
            sheet->setPageControl(control);
            sheets[i] = sheet;
            auto *edit = new QLineEdit(sheet);
            edits[i] = edit;
        }
    }
    QWidget form;
    TvelForm *fx;
    TvelPageControl *control;
    TvelTabSheet *sheets[3];
    QLineEdit *edits[3];
};

TEST(TvelPageControl, HiddenTabsAndCtrlTab)
{
    Pages p;
    p.sheets[1]->setTabVisible(false);
    p.form.show();
    int visibleTabs = 0;
    for (int i = 0; i < p.control->count(); ++i)
        visibleTabs += p.control->isTabVisible(i) ? 1 : 0;
    // A hidden tab is left out of the visible ones but still counts as a page, so page indexes do
    // not shift: Notes stays at index 2.
    EXPECT_EQ(visibleTabs, 2);
    EXPECT_EQ(p.control->PageCount(), 3);

    p.control->setActivePageIndex(0);
    // The key goes to the edit inside the page, not to the page control, which shows that the
    // shortcut works while a child is being edited.
    QTest::keyClick(p.edits[0], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.control->ActivePage(), p.sheets[2]); // the hidden page is skipped
    QTest::keyClick(p.edits[2], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.control->ActivePageIndex(), 0); // wraps around
    // Qt reports Shift+Tab as Key_Backtab, hence this key together with both modifiers. Going back
    // from page 0 wraps to page 2.
    QTest::keyClick(p.edits[0], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(p.control->ActivePageIndex(), 2);
}

TEST(TvelPageControl, OutOfRangeActivePageIndexLeavesNoActivePage)
{
    Pages p;
    p.form.show();
    // These are the two values just outside the valid indexes 0 to 2.
    for (int index : {-1, 3}) {
        // Each round starts from a valid active page, so the checks show that the bad index
        // cleared it and hid its sheet, instead of being ignored.
        p.control->setActivePageIndex(1);
        p.control->setActivePageIndex(index);
        EXPECT_EQ(p.control->ActivePageIndex(), -1) << index;
        EXPECT_EQ(p.control->ActivePage(), nullptr) << index;
        EXPECT_FALSE(p.sheets[1]->isVisible()) << index;
    }
    // Unlike the active page index, a page's own position refuses a value out of range with an
    // exception; the last valid position, 2, is taken.
    EXPECT_THROW(p.sheets[0]->setPageIndex(3), std::out_of_range);
    p.sheets[0]->setPageIndex(2);
    EXPECT_EQ(p.control->Pages(2), p.sheets[0]);
    // A sheet that was never given a page control has no tab to highlight.
    TvelTabSheet loose;
    EXPECT_THROW(loose.setHighlighted(true), std::logic_error);
}

TEST(TvelPageControl, TabTextsSwitchWithTheLanguage)
{
    Pages p;
    p.fx->setLanguage(Qt::RightToLeft);
    EXPECT_EQ(p.control->tabText(0), QStringLiteral("عام"));
    EXPECT_EQ(p.control->tabText(1), QStringLiteral("العقود"));
    EXPECT_EQ(p.control->tabText(2), QStringLiteral("Notes")); // blank Arabic caption keeps the text
    p.fx->setLanguage(Qt::LeftToRight);
    EXPECT_EQ(p.control->tabText(0), QStringLiteral("General"));
}

TEST(QalControls, CaptionRules)
{
    QWidget form;
    form.setLayoutDirection(Qt::LeftToRight);
    TvelForm fx(&form);
    auto *box = new TqalCheckBox(&form);
    box->setCaption_e(QStringLiteral("Active"));
    // Kept from before the switch: a control with no Arabic caption must keep its English text and
    // also the font that goes with it.
    const QFont englishFont = box->font();
    auto *onlyEnglish = new TqalSpeedButton(&form);
    onlyEnglish->setCaption_e(QStringLiteral("Find"));
    auto *both = new TqalColorButton(&form);
    both->setCaption_a(QStringLiteral("دخول"));
    both->setCaption_e(QStringLiteral("Login"));
    EXPECT_TRUE(box->Font_e().bold());

    fx.setLanguage(Qt::RightToLeft);
    EXPECT_EQ(box->text(), QStringLiteral("Active"));
    EXPECT_EQ(box->font(), englishFont);
    EXPECT_EQ(onlyEnglish->text(), QStringLiteral("Find"));
    EXPECT_EQ(both->text(), QStringLiteral("دخول"));
    fx.setLanguage(Qt::LeftToRight);
    EXPECT_EQ(onlyEnglish->text(), QStringLiteral("Find"));
    EXPECT_EQ(both->text(), QStringLiteral("Login"));
}

TEST(QalControls, AnchorsMirrorAtEachSwitch)
{
    struct Case
    {
        // `once` and `twice` are the edges after one and two mirrorings. Left and right swap, but
        // a control held at both sides keeps only the right edge after the first and only the left
        // after the second, so mirroring twice does not restore its anchors.
        Qt::Edges before, once, twice;
    } cases[] = {
        {Qt::LeftEdge | Qt::TopEdge, Qt::RightEdge | Qt::TopEdge, Qt::LeftEdge | Qt::TopEdge},
        {Qt::RightEdge | Qt::BottomEdge, Qt::LeftEdge | Qt::BottomEdge, Qt::RightEdge | Qt::BottomEdge},
        {Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge, Qt::RightEdge | Qt::TopEdge, Qt::LeftEdge | Qt::TopEdge},
        {Qt::TopEdge, Qt::TopEdge, Qt::TopEdge},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QalAnchors::mirrored(c.before), c.once);
        EXPECT_EQ(QalAnchors::mirrored(c.once), c.twice);
    }
    QWidget form;
    TvelForm fx(&form);
    auto *box = new TqalCheckBox(&form);
    auto *fixed = new TqalSpeedButton(&form);
    fixed->setChangeAnchors(false);
    // Switching to whichever direction the form does not have now makes exactly one change of
    // direction, whatever language it starts in.
    fx.setLanguage(fx.isRightToLeft() ? Qt::LeftToRight : Qt::RightToLeft);
    // One mirroring turns left and top into right and top; the button with ChangeAnchors off keeps
    // left and top.
    EXPECT_EQ(box->Anchors(), Qt::RightEdge | Qt::TopEdge);
    EXPECT_EQ(fixed->Anchors(), Qt::LeftEdge | Qt::TopEdge);
}

TEST(QalControls, ColourButtonRunsItsClickOnceAndHotKeysSkipDisabledButtons)
{
    QWidget form;
    TvelForm fx(&form);
    auto *edit = new QLineEdit(&form);
    auto *button = new TqalColorButton(&form);
    // Hot keys are given as Windows virtual key codes; 0x74 is F5, which the test sends as
    // Qt::Key_F5.
    button->setHotKey(0x74);
    int clicks = 0;
    QObject::connect(button, &TqalColorButton::Click, button, [&] { ++clicks; });
    QList<int> formKeys;
    // Records the keys that get as far as the form's own handler, to tell them from keys a hot key
    // has used up.
    fx.setOnKeyDown([&](QKeyEvent *event) {
        formKeys.append(event->key());
        return true;
    });
    fx.Loaded();
    form.show();
    button->click();
    EXPECT_EQ(clicks, 1);
    // The key is sent to the edit, so the hot key has to work while another control is being typed
    // in.
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(clicks, 2);
    button->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(clicks, 2);
    // F5 was pressed twice but is recorded once: the first press was consumed by the enabled
    // button, and the second, with the button disabled, went on to the form.
    EXPECT_EQ(formKeys, QList<int>{Qt::Key_F5});
}

TEST(QalControls, SpeedButtonMovesTheFocusToItsControlAfterTheClick)
{
    QWidget form;
    auto *first = new QLineEdit(&form);
    auto *target = new QLineEdit(&form);
    auto *button = new TqalSpeedButton(&form);
    button->setFocusControl(target);
    // Starts as true so that the check below also fails if the click handler never runs.
    bool targetHadFocusInClick = true;
    QObject::connect(button, &TqalSpeedButton::Click, button, [&] { targetHadFocusInClick = target->hasFocus(); });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    button->click();
    // The focus must move only after the handlers have run, so that they still find it where the
    // user left it.
    EXPECT_FALSE(targetHadFocusInClick);
    EXPECT_TRUE(target->hasFocus());
}

TEST(KeyboardSwitcher, LayoutFollowsTheDirectionOfTheFocusedControl)
{
    RecordingKeyboardLayouts layouts;
    KeyboardSwitcher switcher(layouts);
    QWidget form;
    auto *english = new TvelEdit(&form);
    auto *arabic = new TvelEdit(&form);
    auto *arabic2 = new TvelEdit(&form);
    english->setLayoutDirection(Qt::LeftToRight);
    arabic->setLayoutDirection(Qt::RightToLeft);
    arabic2->setLayoutDirection(Qt::RightToLeft);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    english->setFocus();
    arabic->setFocus();
    arabic2->setFocus();
    english->setFocus();
    // Four focus changes give three activations: moving from one right-to-left edit to the other
    // keeps the direction, so the layout is not activated again. The identifiers are the Windows
    // ones, 00000409 for US English and 00000401 for Arabic.
    EXPECT_EQ(layouts.activations(),
              (QStringList{QStringLiteral("00000409"), QStringLiteral("00000401"), QStringLiteral("00000409")}));
}

TEST(OpenForms, FoundByNameWithoutRegardToCase)
{
    QWidget form;
    form.setObjectName(QStringLiteral("ListClinic"));
    form.show();
    EXPECT_TRUE(ZepIsFormOpen(QStringLiteral("listclinic")));
    EXPECT_TRUE(BringFormToFront(QStringLiteral("LISTCLINIC")));
    EXPECT_FALSE(BringFormToFront(QStringLiteral("ListDoctors")));
    // An empty name must match no form, even though widgets without an object name have an empty
    // one.
    EXPECT_FALSE(ZepIsFormOpen(QString()));
}

} // namespace
