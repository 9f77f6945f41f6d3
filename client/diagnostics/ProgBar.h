// The small progress dialog of the laboratory screens' copies (TProg): a
// non-modal, always-on-top window with a progress bar from the minimum to
// the maximum, starting at 0. Each step advances the bar and writes the text
// of the interface language followed by "[" + percent + "%]" into the
// window's caption, repainting at once. The caller frees it.
#pragma once

#include <QDialog>
#include <QString>

class QProgressBar;

// The percentage of `position` out of `maximum`, rounded to the nearest
// whole number with halves to even; 100 for a maximum of 0 or less.
int ProgressPercent(int position, int maximum);

class TProg : public QDialog
{
public:
    TProg(int minimum, const QString &english, const QString &arabic, int maximum, QWidget *parent = nullptr);

    void Step(int delta);
    int Position() const { return m_position; }
    QProgressBar *Bar() const { return m_bar; }

private:
    QString m_text;
    int m_maximum;
    int m_position = 0;
    QProgressBar *m_bar = nullptr;
};
