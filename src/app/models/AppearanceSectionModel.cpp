/*
 * Presents an Appearance as settings cards plus a line of explanation, and hands the user's picks
 * back to it. Three signals of the Appearance are merged into choiceChanged, which rebuilds the
 * cards and tells QML to read the following switch and its text again. A pick changes nothing here
 * directly: it goes to the Appearance, and the cards follow once that announces the change. With
 * no Appearance set, dusk shows as chosen and picks do nothing.
 */
#include "models/AppearanceSectionModel.h"

#include "models/ServiceWiring.h"

namespace qv {
namespace {

QString cardName(const QString& option) {
    if (option == QLatin1String("light")) return QStringLiteral("Light");
    if (option == QLatin1String("dark")) return QStringLiteral("Dark");
    return QStringLiteral("Dusk");
}

}  // namespace

AppearanceSectionModel::AppearanceSectionModel(QObject* parent)
    : QObject(parent),
      themeCards_({{"option", [](const ThemeCard& card) { return QVariant(card.option); }},
                   {"name", [](const ThemeCard& card) { return QVariant(card.name); }},
                   {"selected", [](const ThemeCard& card) { return QVariant(card.selected); }},
                   {"auto", [](const ThemeCard& card) { return QVariant(card.automatic); }},
                   {"caption", [](const ThemeCard& card) { return QVariant(card.caption); }},
                   {"captionAccent",
                    [](const ThemeCard& card) { return QVariant(card.captionAccent); }}},
                  this) {
    connect(this, &AppearanceSectionModel::choiceChanged, this,
            &AppearanceSectionModel::makeThemeCards);
    // Nothing has emitted choiceChanged yet, so this first call is what fills the list before an
    // Appearance is set.
    makeThemeCards();
}

void AppearanceSectionModel::setAppearance(Appearance* appearance) {
    ServiceWiring::replace(appearance_, appearance, *this);
}

void AppearanceSectionModel::unwire() {
    // Without this, a replaced Appearance would go on rebuilding the cards. The pointer is null
    // once the Appearance is destroyed, and Qt has then dropped the connections already.
    if (appearance_) disconnect(appearance_, nullptr, this, nullptr);
}

void AppearanceSectionModel::wire() {
    if (appearance_) {
        // All three matter to the cards or the text: the choice selects a card, following sets the
        // captions, and the system's mode is named in followDetail.
        for (const auto changed : {&Appearance::choiceChanged, &Appearance::followsSystemChanged,
                                   &Appearance::systemIsDarkChanged})
            connect(appearance_, changed, this, &AppearanceSectionModel::choiceChanged);
    }
    emit servicesChanged();
    // Sent without an Appearance too, so that the cards fall back to dusk when it is taken away.
    emit choiceChanged();
}

bool AppearanceSectionModel::followSystem() const {
    return appearance_ && appearance_->followsSystem();
}

void AppearanceSectionModel::makeThemeCards() {
    const QString chosen = appearance_ ? appearance_->choice() : QStringLiteral("dusk");
    std::vector<ThemeCard> cards;
    for (const QString& option : {QStringLiteral("dusk"), QStringLiteral("light"),
                                  QStringLiteral("dark")}) {
        const bool selected = option == chosen;
        // With "dark" chosen while following, the dark card is selected and automatic with an
        // accented "from the system", the light card is automatic with no caption, and dusk keeps
        // "default".
        const bool automatic = option != QLatin1String("dusk") && followSystem();
        QString caption;
        if (option == QLatin1String("dusk")) {
            caption = QStringLiteral("default");
        } else if (automatic && selected) {
            caption = QStringLiteral("from the system");
        }
        cards.push_back({option, cardName(option), selected, automatic, caption,
                         automatic && selected});
    }
    themeCards_.update(std::move(cards));
}

QString AppearanceSectionModel::followDetail() const {
    if (followSystem()) {
        // followSystem() is true only with an Appearance set, so the pointer is not checked again
        // here.
        return QStringLiteral("Wendix is following the system, which is currently ") +
               (appearance_->systemIsDark() ? QStringLiteral("Dark") : QStringLiteral("Light")) +
               QStringLiteral(". Pick an appearance above to set it yourself.");
    }
    return QStringLiteral(
        "Off, so Wendix stays on whatever you pick. Turn it on to hand Light and Dark back to "
        "the system.");
}

void AppearanceSectionModel::chooseAppearance(const QString& option) {
    if (appearance_) appearance_->choose(option);
}

void AppearanceSectionModel::setFollowSystem(bool on) {
    if (appearance_) appearance_->setFollowsSystem(on);
}

}  // namespace qv
