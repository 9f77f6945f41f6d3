// The form manager: one per form (conventionally named "Fx"), a child object
// of the form. It makes the form bilingual (caption, menu captions, the
// language switch that mirrors the form and every control on it), places the
// form (centred, or at the position and size kept in the program's settings
// file), paints an optional texture, runs BeforeOpen at the first show (which
// may cancel the opening), refreshes the form's datasets at the first
// activation, refuses to close while data is being edited, and frees the form
// when it closes. Screens build their controls and then call Loaded(); a form
// that did not is loaded when it is first polished.
#pragma once

#include "TxBiMenuItems.h"
#include "toolkit/core/TxBiStrings.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QWidget;

class TvelForm : public QObject
{
    Q_OBJECT
public:
    enum TxFormOption {
        FoAutoCenter = 0x01,
        FoSavePosition = 0x02,
        FoSaveSize = 0x04,
        FoRefreshData = 0x08,
        FoCheckModified = 0x10,
        FoAutoFree = 0x20,
    };
    Q_DECLARE_FLAGS(TxFormOptions, TxFormOption)
    enum class CloseAction { None, Hide, Free, Minimize };
    // Sender and the cancel flag, which starts false.
    using TxFormOpenCloseEvent = std::function<void(QObject *sender, bool &cancel)>;

    // Attaches the manager to `form`. A missing form or a second manager on one
    // form is refused with an error box and a silent abort.
    explicit TvelForm(QWidget *form, const QString &name = QStringLiteral("Fx"));
    ~TvelForm() override;

    // The manager attached to a form, or nullptr.
    static TvelForm *of(const QWidget *form);
    QWidget *form() const { return m_form; }

    QString Caption_a() const { return m_capA; }
    QString Caption_e() const { return m_capE; }
    void setCaption_a(const QString &caption);
    void setCaption_e(const QString &caption);
    Qt::LayoutDirection Language() const { return m_lang; }
    bool isRightToLeft() const { return m_lang == Qt::RightToLeft; }
    // The language switch: mirrors the form and switches every control.
    void setLanguage(Qt::LayoutDirection language);
    bool LangLocked() const { return m_locked; }
    void setLangLocked(bool locked) { m_locked = locked; }
    TxFormOptions Options() const { return m_options; }
    void setOptions(TxFormOptions options) { m_options = options; }
    const QPixmap &Texture() const { return m_texture; }
    void setTexture(const QPixmap &texture);
    bool Tile() const { return m_tile; }
    void setTile(bool tile);
    QStringList &Strings() { return m_strings; }
    TxBiMenuItems &BiMenuItems() { return m_menuItems; }
    // The form's numbered messages.
    TxBiStrings &BiStrings() { return m_biStrings; }
    void setBiStrings(const TxBiStrings &strings) { m_biStrings.Assign(strings); }
    // The message of that number in the interface language; a number the table
    // lacks shows "The item (<id>) does not exist." and aborts silently.
    QString GetBiString(qint32 id) const { return m_biStrings.GetString(id); }
    void UpdateAllMenus() { m_menuItems.UpdateAllMenus(isRightToLeft()); }

    void setBeforeOpen(TxFormOpenCloseEvent handler) { m_beforeOpen = std::move(handler); }
    // Kept with the form; the manager never runs it.
    void setBeforeClose(TxFormOpenCloseEvent handler) { m_beforeClose = std::move(handler); }
    void setOnLangChange(std::function<void(TvelForm *)> handler) { m_onLangChange = std::move(handler); }
    // The form's own handlers, which the manager runs in its place.
    void setOnActivate(std::function<void(QObject *)> handler) { m_onActivate = std::move(handler); }
    void setOnResize(std::function<void(QObject *)> handler) { m_onResize = std::move(handler); }
    void setOnCloseQuery(std::function<void(QObject *, bool &)> handler) { m_onCloseQuery = std::move(handler); }
    void setOnClose(std::function<void(QObject *, CloseAction &)> handler) { m_onClose = std::move(handler); }
    // The form's own key handling (key preview), after the hot-key buttons.
    void setOnKeyDown(std::function<bool(QKeyEvent *)> handler);

    // Binds menu captions, joins the hot-key buttons, places the form and
    // applies the application's language. Runs once. Placement is saved when
    // the form closes and when a loaded form is destroyed.
    void Loaded();
    bool isLoaded() const { return m_loaded; }
    void LoadPlacement();
    void SavePosition();
    void SaveSize();
    // "<form name>.<manager name>", the form's section of the settings file.
    QString sectionName() const;

    bool isFirstStart() const { return m_firstStart; }
    bool isOpened() const { return m_opened; }
    // Whether one of the form's datasets holds a record being entered or
    // edited, or changes not yet sent to the server.
    bool HoldsUnsavedChanges() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose(QEvent *event);
    void paintTexture();
    void mirrorChildren(QWidget *parent);
    QWidget *placed() const;
    QRect placementArea() const;

    QWidget *m_form;
    QPointer<QWidget> m_subWindow; // the main window's frame around a screen
    QString m_ownerName;
    QString m_capA, m_capE;
    Qt::LayoutDirection m_lang = Qt::LeftToRight;
    bool m_locked = false;
    TxFormOptions m_options;
    QPixmap m_texture;
    bool m_tile = false;
    QStringList m_strings;
    TxBiMenuItems m_menuItems;
    TxBiStrings m_biStrings;
    TxFormOpenCloseEvent m_beforeOpen, m_beforeClose;
    std::function<void(TvelForm *)> m_onLangChange;
    std::function<void(QObject *)> m_onActivate, m_onResize;
    std::function<void(QObject *, bool &)> m_onCloseQuery;
    std::function<void(QObject *, CloseAction &)> m_onClose;
    bool m_loaded = false;
    bool m_firstStart = true;
    bool m_opened = false;
    bool m_showDone = false;
    bool m_placementSaved = false; // by the last close, kept at destruction
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TvelForm::TxFormOptions)
