// The laboratory and radiology screens' shared helpers.
#include "client/diagnostics/FormHelpers.h"

#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/diagnostics/DbMemo.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/GridEngine.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QCloseEvent>
#include <QHBoxLayout>

using namespace diagnostics;

// Gathers the plumbing the diagnostics windows repeat: running a server save, wiring one record's
// events, building bound controls, and guarding the opening and closing of a window. A save that
// is refused or does not come back leaves ServedOrAbort by an abort, so code after the call can
// rely on a good answer. HookRecordWindow treats a finished local post as already stored on the
// server, so the server save has to happen before the post completes. DetachDataControls belongs
// at the start of a form's destruction, while its datasets still exist.
DiagnosticsAnswer ServedOrAbort(const std::function<DiagnosticsAnswer()> &call, QWidget *focus)
{
    DiagnosticsAnswer answer;
    try {
        answer = call();
    } catch (const RemoteCallError &e) {
        // Relies on the abort not returning; otherwise the default-constructed answer would be
        // tested below as if the server had sent it.
        ShowErrorAbort(QStringLiteral("Error: ") + e.message(), focus);
    }
    if (!answer.ok())
        ShowErrorAbort(DiagnosticsAnswerText(answer, Vel::AppRightToLeft()), focus);
    return answer;
}

// Keeps one entry, the last patient asked for: the calls 7, 7, 9, 7 read the server three times.
// Patient 0 answers empty and leaves the entry as it was.
QString PatientNameCache::nameOf(qint64 custId)
{
    if (custId == 0)
        return QString();
    if (custId != m_custId) {
        m_custId = custId;
        try {
            m_name = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"),
                                   QStringLiteral("Cust_id = ") + QString::number(custId))
                         .toString();
            // A lookup answer of "0" counts as no name. The empty result stays cached for this
            // patient until another one is asked for.
            if (m_name == QLatin1String("0"))
                m_name.clear();
        } catch (const std::exception &) {
            m_name.clear();
            // Forgetting the number makes the next call for the same patient read again, so a
            // passing failure is not remembered as an empty name.
            m_custId = -1;
        }
    }
    return m_name;
}

void HookRecordWindow(QWidget *window, ClientDataSet &record, DataSource &source, const QString &screenKey,
                      const QList<TveldbEdit *> &calculatedBoxes, std::function<void()> afterPost,
                      std::function<void()> changed)
{
    // Aborting in the before event stops the insert itself, so a user without the right gets no
    // half-started record.
    record.BeforeInsert = [screenKey](ClientDataSet &) {
        if (!HasPermission(screenKey, u"Add"))
            ShowErrorAbort(NoPermissionText());
    };
    record.AfterPost = [afterPost](ClientDataSet &set) {
        set.MergeChangeLog(); // the server holds the record already
        afterPost();
    };
    record.AfterCancel = [window](ClientDataSet &set) {
        // The close is queued because the dataset is still inside its cancel; closing at once
        // could destroy the window, and the record with it, under the running event.
        if (set.IsEmpty())
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    };
    source.OnDataChange = [calculatedBoxes, changed](DataSource &, Field *column) {
        // Resets the boxes just for a change of a stored column. A null column, where no single
        // field is named, skips the reset but still runs `changed`.
        if (column && column->Kind() == FieldKind::Data)
            for (TveldbEdit *box : calculatedBoxes)
                box->dataLink().Reset();
        changed();
    };
}

QString TimeFieldText(const Field &time)
{
    if (time.IsNull())
        return QString();
    return IntTimeToText(time.AsInteger(), {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM});
}

// Searches the whole child tree, but by these five control classes; a data-aware control of
// another class placed on a form needs its own loop here.
void DetachDataControls(QWidget *form)
{
    for (TveldbSpeedButton *b : form->findChildren<TveldbSpeedButton *>())
        b->setDataSource(nullptr);
    for (TveldbEdit *e : form->findChildren<TveldbEdit *>())
        e->setDataSource(nullptr);
    for (TveldbFixedDropList *l : form->findChildren<TveldbFixedDropList *>())
        l->setDataSource(nullptr);
    for (TDbMemo *m : form->findChildren<TDbMemo *>())
        m->setDataSource(nullptr);
    for (GridEngine *g : form->findChildren<GridEngine *>())
        g->SetDataSource(nullptr);
}

TveldbSpeedButton *NewDataActionButton(QWidget *form, DataSource &source, const char *name, const char *english,
                                       const char *arabic, TxActionType action, TxEnabledWhenType when,
                                       QKeyCombination key, int minimumWidth)
{
    TveldbSpeedButton *b =
        NewDataButton(form, &source, QString::fromLatin1(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    b->setMinimumWidth(minimumWidth);
    b->setDataAction(action);
    b->setEnabledWhen(when);
    // An empty combination leaves the button without a hot key instead of assigning it an empty
    // one.
    if (key != QKeyCombination())
        b->setHotKey(key);
    return b;
}

TvelSpeedButton *NewCloseButton(QWidget *form, int minimumWidth)
{
    auto *b =
        Captioned<TvelSpeedButton>(form, QStringLiteral("btnClose"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(minimumWidth);
    b->setHotKey(QKeyCombination(Qt::Key_Escape));
    QObject::connect(b, &TvelSpeedButton::Click, form, [form] { form->close(); });
    return b;
}

TveldbEdit *NewRecordEdit(QWidget *form, DataSource &source, const char *name, const char *column, bool readOnly,
                          int minimumWidth)
{
    auto *e = new TveldbEdit(form);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataSource(&source);
    e->setDataField(QString::fromLatin1(column));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setFocusPolicy(Qt::NoFocus);
    e->setFixedSizeIndex(0);
    e->setMinimumWidth(minimumWidth);
    return e;
}

TvelSpeedButton *NewPickerButton(QWidget *form, const char *name)
{
    auto *b = new TvelSpeedButton(form);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QHBoxLayout *BoxWithButton(QWidget *box, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

// The item takes the Arabic text before the English, the reverse of the order the button helpers
// use.
TxBilingualItem CloseQuestionItem(qint32 id)
{
    return {id, QStringLiteral("لم يتم حفظ التعديلات. هل تريد الإغلاق وإلغاؤها؟"),
            QStringLiteral("The changes are not saved. Close and cancel them?")};
}

TveldbFixedDropList *NewRecordDropList(QWidget *form, DataSource &source, const char *name, const char *field)
{
    auto *list = new TveldbFixedDropList(form);
    list->setObjectName(QString::fromLatin1(name));
    list->setDataSource(&source);
    list->setDataField(QString::fromLatin1(field));
    list->setFixedWidth(240);
    return list;
}

TvelLabel *NewDeletedStatusLabel(QWidget *form)
{
    auto *label = new TvelLabel(form);
    label->setObjectName(QStringLiteral("lbDeletedStatus"));
    label->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    label->setVisible(false);
    return label;
}

void ShowDeletedStatus(TvelLabel *label, bool voided, const QString &text)
{
    label->setVisible(voided);
    label->setText(voided ? text : QString());
}

void PostRecordVoided(ClientDataSet &record)
{
    // Remembers whether the edit was opened here. If the caller was already editing, a failed post
    // leaves that edit open for the caller to settle.
    const bool started = record.State() == DataSetState::Browse;
    if (started)
        record.Edit();
    record.FieldByName(QStringLiteral("Deleted")).SetAsBoolean(true);
    try {
        record.Post();
    } catch (...) {
        if (started)
            record.Cancel();
        throw;
    }
}

bool CloseOverEditAsked(QCloseEvent *event, ClientDataSet &record, const QString &question)
{
    // A record that is merely browsed has nothing to lose, so the window closes without a
    // question.
    if (record.State() != DataSetState::Edit && record.State() != DataSetState::Insert)
        return true;
    if (!Sure(question, false)) {
        event->ignore();
        return false;
    }
    record.Cancel();
    return true;
}

void ShowScreenOnce(const QString &screenKey, const QString &objectName, const std::function<QWidget *()> &make,
                    const std::function<bool(QWidget *)> &open)
{
    // The right is checked before looking for an open window, so a user without it cannot bring an
    // existing one forward either.
    if (!CheckOpen(screenKey))
        return;
    if (BringFormToFront(objectName))
        return;
    QWidget *form = make();
    if (!open(form)) {
        // The form has not been shown yet, so no close will dispose of it; it is deleted here.
        delete form;
        return;
    }
    ShowInMainWindow(form);
}
