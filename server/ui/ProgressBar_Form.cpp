/*
 * Shows how far a backup or restore has come, in a bar and in the window caption. The factory set
 * by install() calls CreateProgress(), and the engine then reports steps through
 * IncreaseProgressBar(). Both handle pending events, since the window is otherwise not repainted
 * while the caller keeps the thread busy.
 */
#include "ProgressBar_Form.h"

#include "toolkit/TvelForm.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

TProgressBarForm::TProgressBarForm()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Please wait ............."));
    auto *layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(ProgressBar1);
    resize(360, 40);
    m_manager = new TvelForm(this);
    m_manager->setOptions(TvelForm::FoAutoCenter);
}

std::unique_ptr<TProgressBarForm> TProgressBarForm::CreateProgress(int Min, int Max, const QString &CaptionA,
                                                                   const QString &CaptionE)
{
    std::unique_ptr<TProgressBarForm> form(new TProgressBarForm);
    form->CaptionA = CaptionA;
    form->CaptionE = CaptionE;
    form->m_manager->setCaption_a(CaptionA);
    form->m_manager->setCaption_e(CaptionE);
    form->ProgressBar1->setRange(Min, Max);
    // A new QProgressBar starts below its minimum, so without this the first step would not count
    // from 0.
    form->ProgressBar1->setValue(0);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

void TProgressBarForm::install()
{
    BackUpRestoreSQLServer::setProgressFactory(
        [](int min, int max, const QString &captionA, const QString &captionE) -> std::unique_ptr<BackupProgress> {
            return CreateProgress(min, max, captionA, captionE);
        });
}

void TProgressBarForm::IncreaseProgressBar(int Increment)
{
    // Held at the maximum, because QProgressBar ignores a value outside its range.
    ProgressBar1->setValue(std::min(ProgressBar1->value() + Increment, ProgressBar1->maximum()));
    const int max = ProgressBar1->maximum();
    // Counts from 0, not from the minimum: 3 of 8 is 37.5, rounded to 38, giving "[38%]". A
    // maximum of 0 gives 0 instead of a division by zero.
    const int percent = max > 0 ? int(std::lround(ProgressBar1->value() * 100.0 / max)) : 0;
    const QString tail = QStringLiteral("[%1%]").arg(percent);
    m_manager->setCaption_a(CaptionA + tail);
    m_manager->setCaption_e(CaptionE + tail);
    QCoreApplication::processEvents();
}
