#include "models/MainWindowModel.h"

#include "controller/AppController.h"
#include "design/Palettes.h"
#include "models/DropIntake.h"

namespace qv {

MainWindowModel::MainWindowModel(QObject* parent) : QObject(parent) {}

AppController* MainWindowModel::controller() const { return controller_; }

void MainWindowModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
        disconnect(&controller_->captureQueue(), nullptr, this, nullptr);
    }
    controller_ = controller;
    if (controller_) {
        connect(controller_, &AppController::appearanceChanged, this,
                &MainWindowModel::appearanceInputsChanged);
        connect(controller_, &AppController::followSystemAppearanceChanged, this,
                &MainWindowModel::appearanceInputsChanged);
        connect(&controller_->captureQueue(), &CaptureQueue::queueChanged, this,
                &MainWindowModel::queueChanged);
        lastCurrentFile_ = controller_->captureQueue().currentFile();
    }
    emit controllerChanged();
    appearanceInputsChanged();
}

void MainWindowModel::setSystemIsDark(bool dark) {
    if (systemIsDark_ == dark) return;
    systemIsDark_ = dark;
    emit systemIsDarkChanged();
    appearanceInputsChanged();
}

void MainWindowModel::appearanceInputsChanged() {
    const Palette* live = &Palette::dusk();
    if (controller_) {
        live = &Palette::live(appearanceOrDusk(controller_->appearance()),
                              controller_->followSystemAppearance(), systemIsDark_);
    }
    if (live != colors_) {
        colors_ = live;
        emit colorsChanged();
    }
    if (controller_) controller_->applyWindowAppearance(colors_->isDark);
}

const Palette& MainWindowModel::colors() const { return *colors_; }

void MainWindowModel::setSection(Section section) {
    if (section_ == section) return;
    section_ = section;
    emit sectionChanged();
}

void MainWindowModel::setSectionText(const QString& raw) {
    if (const auto section = sections::fromRawValue(raw)) setSection(*section);
}

QUrl MainWindowModel::screenUrl() const { return sections::screenUrl(section_); }

QVariantMap MainWindowModel::screenProperties() const {
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller_)}};
}

void MainWindowModel::queueChanged() {
    const auto current = controller_->captureQueue().currentFile();
    if (current && current != lastCurrentFile_) setSection(Section::inbox);
    lastCurrentFile_ = current;
}

void MainWindowModel::drop(const QList<QUrl>& urls, const QStringList& formats,
                           const QJSValue& dataOf) {
    if (!controller_) return;
    const dropIntake::Plan plan = dropIntake::plan(urls, formats);
    for (const std::string& file : plan.files) controller_->captureQueue().enqueue({file}, true);
    if (plan.dataFormat.isEmpty() || !dataOf.isCallable()) return;
    const QByteArray data = dataOf.call({QJSValue(plan.dataFormat)}).toVariant().toByteArray();
    if (!data.isEmpty()) controller_->captureQueue().enqueueDroppedData(data, plan.extension);
}

}  // namespace qv
