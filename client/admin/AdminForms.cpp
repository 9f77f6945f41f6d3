// The administrative rights boxes.
#include "client/admin/AdminForms.h"

#include "common/AdminRights.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelGroupBox.h"

#include <QVBoxLayout>

namespace {

// Shows the administrative rights as check boxes and converts between their ticks and one packed
// integer. This table drives both directions: a box and its bit share the same index, so the order
// here sets only the order on screen, and the packed value does not depend on it.
const struct
{
    const char *name, *english, *arabic;
    int bit;
} rightBoxes[6] = {
    {"xGGAdd", "Add/edit group", "اضافة / تعديل  مجموعة", AdminRightBits::CanAddGroup},
    {"xGGDelete", "Delete group", "حذف مجموعة", AdminRightBits::CanDelGroup},
    {"xGAddUser", "Add/edit user", "اضافة / تعديل مستخدم", AdminRightBits::CanAddUser},
    {"xGDeleteUser", "Delete user", "حذف مستخدم", AdminRightBits::CanDelUser},
    {"xGEditPerm", "Edit permissions", "تعديل الصلاحيات", AdminRightBits::CanEditPerm},
    {"xGViewUserLog", "View user log", "رؤية سجل مستخدم", AdminRightBits::CanViewUserLog},
};

} // namespace

AdminRightsBoxes::AdminRightsBoxes(QWidget *parent)
{
    m_panel = Captioned<TvelGroupBox>(parent, QStringLiteral("pnAdmin"), QStringLiteral("Administration Permissions"),
                                      QStringLiteral("صلاحيات الادارة"));
    auto *layout = new QVBoxLayout(m_panel);
    for (int i = 0; i < 6; ++i) {
        // The new box goes to the same index as its table row; setFeatures() and features() rely
        // on that pairing.
        boxes[i] =
            Captioned<TvelCheckBox>(m_panel, QString::fromLatin1(rightBoxes[i].name),
                                    QString::fromUtf8(rightBoxes[i].english), QString::fromUtf8(rightBoxes[i].arabic));
        layout->addWidget(boxes[i]);
    }
}

void AdminRightsBoxes::setFeatures(int features)
{
    for (int i = 0; i < 6; ++i)
        boxes[i]->setChecked(features & rightBoxes[i].bit);
}

int AdminRightsBoxes::features() const
{
    // Starts from zero, so only the six table bits can come back. Two ticked boxes with the bits 1
    // and 4, for instance, give 5.
    int features = 0;
    for (int i = 0; i < 6; ++i)
        if (boxes[i]->isChecked())
            features |= rightBoxes[i].bit;
    return features;
}

void AdminRightsBoxes::setEnabled(bool enabled)
{
    // Disabling the panel also disables the boxes inside it, but their ticks stay and features()
    // still reads them.
    m_panel->setEnabled(enabled);
}
