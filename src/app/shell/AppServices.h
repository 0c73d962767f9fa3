#pragma once
// What the views are given of the application: its services and its controller, each a typed
// constant property. AppComposition makes one over the services it made, and the entry point hands
// it to each window it makes (the window's required property `services`); the views pass each
// view model only the services that model uses. It owns nothing: everything it names outlives it.
// Main thread only.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "controller/AppController.h"
#include "models/Appearance.h"
#include "models/Thumbnails.h"
#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/Suggestions.h"
#include "services/Updates.h"
#include "services/Watching.h"

namespace qv {

class AppServices final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application hands its services to the windows it makes.")
    Q_PROPERTY(qv::AppController* controller READ controller CONSTANT)
    Q_PROPERTY(qv::Preferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(qv::Appearance* appearance READ appearance CONSTANT)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex CONSTANT)
    Q_PROPERTY(qv::Watching* watching READ watching CONSTANT)
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue CONSTANT)
    Q_PROPERTY(qv::Suggestions* suggestions READ suggestions CONSTANT)
    Q_PROPERTY(qv::Filing* filing READ filing CONSTANT)
    Q_PROPERTY(qv::Updates* updates READ updates CONSTANT)
    Q_PROPERTY(qv::Thumbnails* thumbnails READ thumbnails CONSTANT)

public:
    // The application's life: onboarding, the windows and the resets (the controller); the
    // settings and how the windows look; the services; the update checker; the thumbnail maker.
    AppServices(AppController& controller, Preferences& preferences, Appearance& appearance,
                FolderIndex& folderIndex, Watching& watching, CaptureQueue& captureQueue,
                Suggestions& suggestions, Filing& filing, Updates& updates,
                Thumbnails& thumbnails, QObject* parent = nullptr)
        : QObject(parent),
          controller_(controller),
          preferences_(preferences),
          appearance_(appearance),
          folderIndex_(folderIndex),
          watching_(watching),
          captureQueue_(captureQueue),
          suggestions_(suggestions),
          filing_(filing),
          updates_(updates),
          thumbnails_(thumbnails) {}

    AppController* controller() const { return &controller_; }
    Preferences* preferences() const { return &preferences_; }
    Appearance* appearance() const { return &appearance_; }
    FolderIndex* folderIndex() const { return &folderIndex_; }
    Watching* watching() const { return &watching_; }
    CaptureQueue* captureQueue() const { return &captureQueue_; }
    Suggestions* suggestions() const { return &suggestions_; }
    Filing* filing() const { return &filing_; }
    Updates* updates() const { return &updates_; }
    Thumbnails* thumbnails() const { return &thumbnails_; }

private:
    AppController& controller_;
    Preferences& preferences_;
    Appearance& appearance_;
    FolderIndex& folderIndex_;
    Watching& watching_;
    CaptureQueue& captureQueue_;
    Suggestions& suggestions_;
    Filing& filing_;
    Updates& updates_;
    Thumbnails& thumbnails_;
};

}  // namespace qv
