// GLib uses `signals` as a name, which Qt defines as a keyword: GLib comes first.
#include <gio/gio.h>

#include "design/Motion.h"

namespace qv {
namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

// The interface settings when their schema is installed and has the key; null otherwise
// (g_settings_new aborts on an unknown schema, so it is looked up first).
GSettings* interfaceSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, interfaceSchema, TRUE);
    if (!schema) return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, animationsKey);
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(interfaceSchema) : nullptr;
}

}  // namespace

struct Motion::Watch {
    GSettings* settings = nullptr;
    gulong handler = 0;

    ~Watch() {
        if (!settings) return;
        g_signal_handler_disconnect(settings, handler);
        g_object_unref(settings);
    }
};

Motion::Motion(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>()) {
    watch_->settings = interfaceSettings();
    if (!watch_->settings) return;
    reduceMotion_ = !g_settings_get_boolean(watch_->settings, animationsKey);
    const auto changed = +[](GSettings* settings, const gchar*, gpointer self) {
        static_cast<Motion*>(self)->setReduceMotion(!g_settings_get_boolean(settings, animationsKey));
    };
    watch_->handler = g_signal_connect(watch_->settings, "changed::enable-animations",
                                       G_CALLBACK(changed), this);
}

Motion::~Motion() = default;

QVariantList Motion::curve() { return {0.23, 1.0, 0.32, 1.0, 1.0, 1.0}; }

void Motion::setReduceMotion(bool value) {
    if (value == reduceMotion_) return;
    reduceMotion_ = value;
    emit reduceMotionChanged();
}

}  // namespace qv
