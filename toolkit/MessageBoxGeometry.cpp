// Sizes the message form from its measured text.
#include "MessageBoxGeometry.h"

namespace MessageBoxGeometry {

int measureWidth(const QRect &screen)
{
    // Dividing first rounds down to a multiple of two: a screen 1000 wide gives 333 * 2 = 666.
    return screen.width() / 3 * 2;
}

QRect formRect(const QSize &text, const QRect &screen)
{
    // The 96 pixels beside the label stay fixed, so a text 100 wide gives a form of 196, narrower
    // than designed.
    const int width = FormWidth - InfoWidth + qMin(text.width(), measureWidth(screen));
    const int height = text.height() > InfoHeight ? FormHeight - InfoHeight + text.height() : FormHeight;
    const int left = screen.left() + (screen.width() - width) / 2;
    const int top = screen.top() + (screen.height() - height) / 3;
    return QRect(left, top, width, height);
}

int singleButtonLeft(int barWidth)
{
    return (barWidth - ButtonWidth) / 2;
}

int pairFirstLeft(int barWidth)
{
    // The 2 is the gap between the buttons: a bar of 348 puts them at 93 and 175.
    return (barWidth - 2 * ButtonWidth - 2) / 2;
}

int pairSecondLeft(int barWidth)
{
    return pairFirstLeft(barWidth) + ButtonWidth + 2;
}

} // namespace MessageBoxGeometry
