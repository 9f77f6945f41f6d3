// The pieces the master-data screens are built of, TMasterList and the
// screens with a list of names beside their boxes (the companies, their
// contract classes, the doctors): that read-only list of names, a box and a
// check box bound to a field, a label in a grid of boxes, the data-aware controls letting go of their sources before a
// screen's datasets go, and whether a dataset is being edited.
#pragma once

#include <QString>

class ClientDataSet;
class DataSource;
class QGridLayout;
class QWidget;
class TqalDBGrid;
class TveldbCheckBox;
class TveldbEdit;

// A read-only grid of one name column (the field of each language), whole
// rows selected, `columnWidth` wide with room for its scroll bar.
TqalDBGrid *NewNameList(QWidget *parent, const QString &name, DataSource *source, const QString &fieldA,
                        const QString &fieldE, const QString &captionE, const QString &captionA, int columnWidth);
// A box over `field`, named "x" and the field; `sizeIndex` 0 keeps the
// default width.
TveldbEdit *NewBoundEdit(QWidget *parent, DataSource *source, const QString &field, int sizeIndex = 0);
// A check box over the Boolean `field`, named "x" and the field, with its captions.
TveldbCheckBox *NewBoundCheckBox(QWidget *parent, DataSource *source, const QString &field, const QString &english,
                                 const QString &arabic);
// A label of the screen's boxes (the name in Latin-1, the captions in UTF-8)
// put into the grid's cell.
void AddGridLabel(QGridLayout *grid, QWidget *parent, const char *name, const char *english, const char *arabic,
                  int row, int column);
// Every data-aware control of the screen lets go of its data source.
void ReleaseDataControls(QWidget *screen);
// Whether the dataset is in Edit or Insert.
bool IsEditing(const ClientDataSet &set);
