// The data buttons of a screen's bar over one data source: Save (F12),
// Cancel (Ctrl+F12), Add (F4, while browsing), Delete (Ctrl+Del, while
// browsing a row) and Close (Esc, while browsing), text-only speed buttons
// named after a prefix ("btn" gives btnSave, "btnContract" btnContractSave).
// The caller places them in its bar in its own order.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <functional>

class DataSource;
class QWidget;
class TveldbSpeedButton;
class TvelSpeedButton;

struct DataBar
{
    TveldbSpeedButton *save = nullptr;
    TveldbSpeedButton *cancel = nullptr;
    TveldbSpeedButton *add = nullptr;
    TveldbSpeedButton *remove = nullptr;
    TveldbSpeedButton *close = nullptr;

    // Hands the buttons to a screen's own members (a bar without Close hands
    // none for it).
    void handTo(TveldbSpeedButton *&save, TveldbSpeedButton *&cancel, TveldbSpeedButton *&add,
                TveldbSpeedButton *&remove, TveldbSpeedButton **closeTo = nullptr) const
    {
        save = this->save;
        cancel = this->cancel;
        add = this->add;
        remove = this->remove;
        if (closeTo)
            *closeTo = close;
    }
};

// First (PgUp), Prior (numpad minus), Next (numpad plus) and Last (PgDn):
// the moves through the rows of a source, enabled while browsing a row.
struct NavigationBar
{
    TveldbSpeedButton *first = nullptr;
    TveldbSpeedButton *prior = nullptr;
    TveldbSpeedButton *next = nullptr;
    TveldbSpeedButton *last = nullptr;
};

// A text-only speed button over the source, with its captions.
TveldbSpeedButton *NewDataButton(QWidget *parent, DataSource *source, const QString &name, const QString &english,
                                 const QString &arabic);
// The five buttons; without `withClose` the bar has no Close.
DataBar NewDataBar(QWidget *parent, DataSource *source, const QString &prefix, bool withClose = true);

// The four moves, named after a prefix ("btn" gives btnFirst ... btnLast).
NavigationBar NewNavigationBar(QWidget *parent, DataSource *source, const QString &prefix);

// A text-only speed button of a screen's bar with its captions (the name in
// Latin-1, the captions in UTF-8) and its hot key (none when empty); a click
// runs `onClick` guarded, so an error shows and ends only that click.
TvelSpeedButton *NewBarButton(QWidget *parent, const char *name, const char *english, const char *arabic,
                              QKeyCombination key = {}, std::function<void()> onClick = {});
