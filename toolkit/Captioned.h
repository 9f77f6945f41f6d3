// Bilingual controls made in one line: a new control of type T (label,
// panel, button, check box...) with its English and Arabic captions and,
// where a test or a saved layout finds it by name, its object name.
#pragma once

#include <QString>
#include <QWidget>

template <class T>
T *Captioned(QWidget *parent, const QString &english, const QString &arabic)
{
    auto *w = new T(parent);
    w->setCaption_e(english);
    w->setCaption_a(arabic);
    return w;
}

template <class T>
T *Captioned(QWidget *parent, const QString &name, const QString &english, const QString &arabic)
{
    T *w = Captioned<T>(parent, english, arabic);
    w->setObjectName(name);
    return w;
}

// The same with the name in Latin-1 and the captions in UTF-8, as a screen's
// source writes them.
template <class T>
T *Captioned(QWidget *parent, const char *name, const char *english, const char *arabic)
{
    return Captioned<T>(parent, QString::fromLatin1(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
}
