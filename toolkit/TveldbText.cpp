// The field of the data-aware label by its direction.
#include "TveldbText.h"

#include "platform/dataset/Field.h"

#include <QEvent>

// Keeps two field names but binds the link to one at a time. bindField picks the name by layout
// direction, and runs again when either name or the direction changes; data notices then copy the
// bound field's display text into the label.
TveldbText::TveldbText(QWidget *parent) : TvelLabel(parent)
{
    setAutoSize(false);
    m_link.OnDataChange = [this] { showField(); };
}

void TveldbText::setDataField_a(const QString &name)
{
    m_fieldA = name;
    bindField();
}

void TveldbText::setDataField_e(const QString &name)
{
    m_fieldE = name;
    bindField();
}

void TveldbText::bindField()
{
    m_link.SetFieldName(layoutDirection() == Qt::RightToLeft ? m_fieldA : m_fieldE);
}

QString TveldbText::GetLabelText() const
{
    const ::Field *field = m_link.Field();
    return field ? field->DisplayText() : QString();
}

void TveldbText::showField()
{
    setText(GetLabelText());
    update();
}

// The base class handles the event first, then the link moves to the other language's field.
void TveldbText::changeEvent(QEvent *event)
{
    TvelLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        bindField();
}
