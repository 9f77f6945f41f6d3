// The user log: the rows of table secLog of one user, within an optional
// range of days, listed, printed and cleared. Clearing needs the
// view-user-log right (the server checks it too) and asks for the range
// first; a refused clear says why, a done one lists the rows again.
#pragma once

#include <QDialog>
#include <memory>

class ClientDataSet;
class DataSource;
class DateBox;
class TvelBitBtn;
class TvelForm;
class TveldbGrid;
class TveldbText;

class TUserLog : public QDialog
{
public:
    // Builds the screen for the user and lists the whole log.
    explicit TUserLog(int userId, QWidget *parent = nullptr);
    ~TUserLog() override;

    int UserId() const { return m_userId; }
    ClientDataSet &db() const { return *m_db; }

    TvelForm *Fx = nullptr;
    DateBox *From = nullptr;
    DateBox *To = nullptr;
    TvelBitBtn *btnSearch = nullptr;
    TvelBitBtn *btnClearLog = nullptr;
    TvelBitBtn *btnPRint = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TveldbGrid *G = nullptr;
    TveldbText *xUserName = nullptr;

    void Search();
    void ClearLog();
    void Print();

private:
    void buildGrid();
    void formatColumns();

    int m_userId;
    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
};

// Opens the user log of the user modally, when the current user may open it.
void ShowUserLog(int userId);
