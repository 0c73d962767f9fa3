#pragma once
// A filing of the history as the Inbox's views show it, one record: `present` is false for the
// blank record that stands for "no filing". Pure value; main thread (Qt values).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "design/CloudPlace.h"
#include "model/CloudRoot.h"
#include "model/FilingEvent.h"

namespace qv {

struct ShownFiling {
    Q_GADGET
    QML_VALUE_TYPE(shownFiling)
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString eventID MEMBER eventID CONSTANT)
    Q_PROPERTY(QString sourceName MEMBER sourceName CONSTANT)
    Q_PROPERTY(QString shownName MEMBER shownName CONSTANT)
    Q_PROPERTY(QString destinationPath MEMBER destinationPath CONSTANT)
    Q_PROPERTY(QString movedToPath MEMBER movedToPath CONSTANT)
    Q_PROPERTY(QString folderName MEMBER folderName CONSTANT)
    Q_PROPERTY(qv::CloudPlace place MEMBER place CONSTANT)

public:
    // The record of that filing, its folder's place found among `places`.
    static ShownFiling of(const FilingEvent& event, const std::vector<CloudRoot>& places);

    bool present = false;
    QString eventID;
    QString sourceName;
    QString shownName;        // the source name as a text shows it (IsolatedName)
    QString destinationPath;  // the readable path
    QString movedToPath;      // where the file is now
    QString folderName;       // its last component
    CloudPlace place;         // the cloud place the folder lies in, if any

    bool operator==(const ShownFiling&) const = default;
};

}  // namespace qv
