#include "models/PrivacyNoteModel.h"

#include "models/ServiceWiring.h"
#include "services/EngineServices.h"

namespace qv {

PrivacyNoteModel::PrivacyNoteModel(QObject* parent) : QObject(parent) {}

void PrivacyNoteModel::setController(AppController* controller) {
    ServiceWiring::replace(controller_, controller, *this);
}

void PrivacyNoteModel::setPreferences(Preferences* preferences) {
    ServiceWiring::replace(preferences_, preferences, *this);
}

void PrivacyNoteModel::unwire() {
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    if (preferences_) disconnect(preferences_, nullptr, this, nullptr);
}

void PrivacyNoteModel::wire() {
    if (ready()) {
        connect(preferences_, &Preferences::useHostedLLMChanged, this,
                &PrivacyNoteModel::textChanged);
        connect(controller_, &AppController::hostedStatusChanged, this,
                &PrivacyNoteModel::textChanged);
    }
    emit servicesChanged();
    emit textChanged();
}

bool PrivacyNoteModel::hostedRerankingOn() const {
    return ready() && hostedRerankAvailable() && preferences_->useHostedLLM() &&
           controller_->hostedConfigured();
}

QString PrivacyNoteModel::text() const {
    if (hostedRerankingOn()) {
        return QStringLiteral(
            "No account. Reading and text recognition happen on this computer. When two folders "
            "are a close call, Wendix sends the document's name, the names found in it and a "
            "short snippet of its text, with the folders in question, to Anthropic's hosted model "
            "to decide. Otherwise it only goes online to look for updates, plus a crash report if "
            "you choose to send one.");
    }
    return QStringLiteral(
        "No account. Reading, text recognition and ranking all happen on this computer, and "
        "nothing from your files leaves it. Wendix only goes online to look for updates, plus a "
        "crash report if you choose to send one.");
}

}  // namespace qv
