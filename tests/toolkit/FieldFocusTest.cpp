// An error box about a field moves the focus to the control that shows it:
// the first bound control that can take the focus; a disabled one passes it on.
#include "DataFormFixture.h"

#include "platform/base/SilentAbort.h"
#include "toolkit/VelDialogs.h"

TEST_F(DataForm, AnErrorAboutAFieldPutsTheFocusOnItsControl)
{
    showForm();
    spare->setFocus();
    ShowError(QStringLiteral("Enter the days."), &field("Days"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Enter the days."));
    EXPECT_TRUE(days->hasFocus());

    spare->setFocus();
    EXPECT_THROW(ShowErrorAbort(QStringLiteral("Enter the name."), &field("Name")), SilentAbort);
    EXPECT_TRUE(name->hasFocus());

    // A second control of the field takes it when the first cannot.
    TveldbEdit *again = bound(QStringLiteral("Days"));
    form.layout()->addWidget(again);
    again->show();
    days->setEnabled(false);
    spare->setFocus();
    ShowMsg(QStringLiteral("Check the days."), &field("Days"));
    EXPECT_TRUE(again->hasFocus());

    // A field no control shows leaves the focus where it is.
    again->setEnabled(false);
    spare->setFocus();
    EXPECT_FALSE(field("Days").FocusControl());
    ShowError(QStringLiteral("No control."), &field("Id"));
    EXPECT_TRUE(spare->hasFocus());
}
