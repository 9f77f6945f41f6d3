// Opening a client dataset through a named provider without showing a box:
// for the screens that report a failed read in words of their own.
#pragma once

#include <QString>

class ClientDataSet;

// As OpenRemoteDataSet, but shows nothing: false, the dataset closed and the
// reason in `error` when the dataset could not be opened.
bool OpenRemoteDataSetQuietly(ClientDataSet &dataSet, const QString &providerName, const QString &sql, QString &error);
