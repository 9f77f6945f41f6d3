// The tables of the numbered reports, once for the browser, the dialogs and
// the tests: the browser's tree (groups in their order, each report's key and
// captions), the members (per report number its title, whether its dialog
// opens on the browser's page or it prints at once, its templates, providers
// and report datasets, and its title variable), and the screen keys the
// report units register with their titles, including the keys that are only
// registered (Rep_421, Rep_422, Rep_428, Rep_434, Rep_449) and the VAT
// report's own.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ReportCatalogue {

struct BrowserReport
{
    QString key; // as stored; compared without regard to case
    QString captionE;
    QString captionA;
};

struct BrowserGroup
{
    QString captionE;
    QString captionA;
    std::vector<BrowserReport> reports;
};

// Eight groups and 44 reports, in the browser's order.
const std::vector<BrowserGroup> &BrowserGroups();

struct ReportDataset
{
    QString provider;
    QString reportName; // "db", "db2" ...; empty for a dataset that only fills a list
};

struct Member
{
    QString number; // "436", "423b"
    QString title; // the dialog's English caption; the screen title of a report without dialog
    bool opensPage; // a dialog on the browser's page; false: printed at once
    QStringList templates;
    std::vector<ReportDataset> datasets;
    QString titleVariable; // "_Title", "DateName" ...; empty when none
    TitleForm titleForm;
    bool previewsWithoutTemplate; // prepared and shown even when its template did not load
};

// The numbered reports the browser reaches, in the browser's group order.
const std::vector<Member> &Members();
// The member of that number (compared without regard to case); nullptr when none.
const Member *FindMember(const QString &number);

struct ScreenKey
{
    QString key;
    QString titleE;
    QString titleA;
};

// Every screen key the numbered report units register, the VAT report's last.
const std::vector<ScreenKey> &ScreenKeys();
// Registers them all (AddScreen), in the table's order.
void RegisterScreenKeys();

} // namespace ReportCatalogue
