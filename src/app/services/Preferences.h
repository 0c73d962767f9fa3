#pragma once
// The user's preferences as the application sees them: one observable object over the engine's
// settings table (storage/Settings.h), and the only way the application reads or writes settings.
//
// Each choice the user makes on a screen is a typed property with a change signal; its setter
// stores the value at once. The folders the user hid from the suggestions are a list of the table,
// announced like a property (`neverSuggestPathsChanged`). The rest of the table (the waiting files, recent folders, source
// rules, the index format, ...) is state the application keeps between runs: it is read and
// written through the typed keys with `get` and `set`, and the list operations below. Every
// write through this object announces the properties it changed, once, and only when the value
// read back differs from the one before; writing an equal value announces nothing. A value
// edited in the file from outside is read at the next read, but not announced.
//
// Reading rules are the table's: a stored value of the wrong kind, or one the key cannot read,
// reads as the key's default. The appearance reads as "dusk" unless "light" or "dark" is stored.
//
// Writing the file waits for the disk, so it is left to the table's writer thread
// (PreferencesFile::writeBehind): a change is read back at once and reaches the file a moment
// later, in order, the latest state last. What is not written yet is written before the
// application quits (`flush`, run when the application is about to quit and when this object
// goes).
//
// Thread rules: made and written on the main thread (the signals belong to it). `get` and the
// property reads may run on any thread, as the table allows. The engine's hosted gate counts
// hosted calls in the table itself, on the work queue; that count is not announced.

#include <QObject>
#include <QRect>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "storage/Settings.h"

namespace qv {

class Preferences final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application reads its preferences at start-up.")

    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool followSystemAppearance READ followSystemAppearance WRITE
                   setFollowSystemAppearance NOTIFY followSystemAppearanceChanged)
    Q_PROPERTY(bool showMenuBarItem READ showMenuBarItem WRITE setShowMenuBarItem NOTIFY
                   showMenuBarItemChanged)
    Q_PROPERTY(bool openWindowOnLanding READ openWindowOnLanding WRITE setOpenWindowOnLanding
                   NOTIFY openWindowOnLandingChanged)
    Q_PROPERTY(bool renameEnabled READ renameEnabled WRITE setRenameEnabled NOTIFY
                   renameEnabledChanged)
    Q_PROPERTY(bool revealAfterFiling READ revealAfterFiling WRITE setRevealAfterFiling NOTIFY
                   revealAfterFilingChanged)
    Q_PROPERTY(bool closeInboxWindow READ closeInboxWindow WRITE setCloseInboxWindow NOTIFY
                   closeInboxWindowChanged)
    Q_PROPERTY(bool reduceSizeByDefault READ reduceSizeByDefault WRITE setReduceSizeByDefault
                   NOTIFY reduceSizeByDefaultChanged)
    Q_PROPERTY(int reduceTargetMB READ reduceTargetMB WRITE setReduceTargetMB NOTIFY
                   reduceTargetMBChanged)
    Q_PROPERTY(bool watchDownloads READ watchDownloads WRITE setWatchDownloads NOTIFY
                   watchDownloadsChanged)
    Q_PROPERTY(bool useHostedLLM READ useHostedLLM WRITE setUseHostedLLM NOTIFY
                   useHostedLLMChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool onboardingDone READ onboardingDone WRITE setOnboardingDone NOTIFY
                   onboardingDoneChanged)

public:
    // Preferences over `table`, which it keeps alive; from now on the table's file is written
    // behind.
    explicit Preferences(std::shared_ptr<Settings> table, QObject* parent = nullptr);
    // Flushes.
    ~Preferences() override;

    // Returns once the preferences file holds every change made so far (or its write failed).
    void flush();

    // --- The user's choices ---

    QString appearance() const;
    // Any text but "light" or "dark" is stored as "dusk".
    void setAppearance(const QString& appearance);
    bool followSystemAppearance() const { return get(Settings::followSystemAppearance); }
    void setFollowSystemAppearance(bool on) { set(Settings::followSystemAppearance, on); }
    bool showMenuBarItem() const { return get(Settings::showMenuBarItem); }
    void setShowMenuBarItem(bool on) { set(Settings::showMenuBarItem, on); }
    bool openWindowOnLanding() const { return get(Settings::openWindowOnLanding); }
    void setOpenWindowOnLanding(bool on) { set(Settings::openWindowOnLanding, on); }
    bool renameEnabled() const { return get(Settings::renameEnabled); }
    void setRenameEnabled(bool on) { set(Settings::renameEnabled, on); }
    bool revealAfterFiling() const { return get(Settings::revealAfterFiling); }
    void setRevealAfterFiling(bool on) { set(Settings::revealAfterFiling, on); }
    bool closeInboxWindow() const { return get(Settings::closeInboxWindow); }
    void setCloseInboxWindow(bool on) { set(Settings::closeInboxWindow, on); }
    // Whether filing shrinks a document, and to under how many megabytes.
    bool reduceSizeByDefault() const { return get(Settings::reduceSizeByDefault); }
    void setReduceSizeByDefault(bool on) { set(Settings::reduceSizeByDefault, on); }
    int reduceTargetMB() const { return static_cast<int>(get(Settings::reduceTargetMB)); }
    void setReduceTargetMB(int megabytes) { set(Settings::reduceTargetMB, megabytes); }
    bool watchDownloads() const { return get(Settings::watchDownloads); }
    void setWatchDownloads(bool on) { set(Settings::watchDownloads, on); }
    bool useHostedLLM() const { return get(Settings::useHostedLLM); }
    void setUseHostedLLM(bool on) { set(Settings::useHostedLLM, on); }
    bool automaticallyChecksForUpdates() const {
        return get(Settings::automaticallyChecksForUpdates);
    }
    void setAutomaticallyChecksForUpdates(bool on) {
        set(Settings::automaticallyChecksForUpdates, on);
    }
    bool onboardingDone() const { return get(Settings::onboardingDone); }
    void setOnboardingDone(bool on) { set(Settings::onboardingDone, on); }

    // --- Any key of the table ---

    // The value of `key` by its reading rule.
    template <typename Key>
    typename Key::Value get(const Key& key) const {
        return table_->get(key);
    }
    // Stores `value` under `key` and writes the file; announces the property of the key, if it
    // has one and its value changed.
    template <typename Key>
    void set(const Key& key, const typename Key::Value& value) {
        changing({key.name}, [&] { table_->set(key, value); });
    }

    // --- The table's list operations (see storage/Settings.h), announced like `set` ---

    void restoreDefaults(const std::set<std::string_view>& kept);
    void addLocalFolder(const std::string& path);
    void recordRecentFolder(const std::string& id, std::int64_t max);
    void setSourceRule(const std::string& domain, const std::string& folderID);
    void removeSourceRule(const std::string& domain);
    bool isNeverSuggested(const std::string& path) const { return table_->isNeverSuggested(path); }
    std::int64_t hostedCallsToday() const { return table_->hostedCallsToday(); }

    // --- Window frames ---

    // The frame a window was last given, kept under the window's `name` as "x y width height";
    // absent when none is kept or the text is not such a frame with a positive size. Frames are
    // not announced.
    std::optional<QRect> windowFrame(std::string_view name) const;
    void setWindowFrame(std::string_view name, const QRect& frame);

signals:
    void appearanceChanged();
    void followSystemAppearanceChanged();
    void showMenuBarItemChanged();
    void openWindowOnLandingChanged();
    void renameEnabledChanged();
    void revealAfterFilingChanged();
    void closeInboxWindowChanged();
    void reduceSizeByDefaultChanged();
    void reduceTargetMBChanged();
    void watchDownloadsChanged();
    void useHostedLLMChanged();
    void automaticallyChecksForUpdatesChanged();
    void onboardingDoneChanged();
    // The list under Settings::neverSuggestPaths changed.
    void neverSuggestPathsChanged();

private:
    // Runs `write`, then announces each announced value among those stored under `keys` (all of
    // them when `keys` is empty) that changed.
    void changing(std::initializer_list<std::string_view> keys, const std::function<void()>& write);

    std::shared_ptr<Settings> table_;
};

}  // namespace qv
