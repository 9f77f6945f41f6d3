// TProgressBarForm: the small "Please wait" window shown while a backup or a
// restore statement runs. Its caption carries the percentage done in the
// interface language. install() lets the backup engine show it.
#pragma once

#include "server/database/BackUp_RestoreSQLServer.h"

#include <QDialog>
#include <memory>

class QProgressBar;
class TvelForm;

class TProgressBarForm : public QDialog, public BackupProgress
{
    Q_OBJECT
public:
    // Makes the window with the bar's range and position 0 and shows it without waiting.
    static std::unique_ptr<TProgressBarForm> CreateProgress(int Min, int Max, const QString &CaptionA,
                                                            const QString &CaptionE);
    // Makes the backup engine show this window around its statements.
    static void install();

    // Steps the bar and sets both captions to the base caption + "[" + percent + "%]".
    void IncreaseProgressBar(int Increment) override;

    QProgressBar *ProgressBar1 = nullptr;
    QString CaptionA;
    QString CaptionE;
    TvelForm *manager() const { return m_manager; }

private:
    TProgressBarForm();
    TvelForm *m_manager = nullptr;
};
