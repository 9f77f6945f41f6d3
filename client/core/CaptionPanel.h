// The caption panel that stands in for a screen's title bar: a bilingual
// panel of fixed height at the top of the screen.
#pragma once

#include <QString>

class QWidget;

QWidget *CaptionPanel(QWidget *parent, const QString &english, const QString &arabic);
