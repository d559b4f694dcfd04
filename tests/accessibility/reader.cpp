/*
 * Connects libatspi to one desktop's accessibility bus, records the events a Reader listens for,
 * and asks objects about themselves. The constructor points the environment at the desktop's
 * session bus before the process-wide atspi_init, then registers one listener for three event
 * types. onEvent appends to heard_ only while dispatch runs the default GLib main context. Every
 * Object drops its reference through hold's deleter, and the query functions clear libatspi's
 * cache before each call so that the program itself answers.
 */
#include "reader.h"

#include <atspi/atspi.h>
#include <stdlib.h>

#include <thread>

#include "desktop.h"

namespace a11y {

using namespace std::chrono_literals;

namespace {

// hold takes over a reference the caller already owns and adds none, so getters' results are
// passed straight in.
Object hold(AtspiAccessible* raw) {
    return Object(raw, [](AtspiAccessible* object) {
        if (object != nullptr) g_object_unref(object);
    });
}

// The string a call returned, freed; empty on error.
std::string taken(gchar* text, GError* error) {
    // The error is freed even when text came back; a null text gives an empty string, so an empty
    // name and a failed call look alike.
    if (error != nullptr) g_error_free(error);
    if (text == nullptr) return {};
    std::string out(text);
    g_free(text);
    return out;
}

// Registered and deregistered together; round_test's announced reads the texts of the first two
// kinds.
const char* const listened[] = {"object:text-changed:insert",
                                "object:property-change:accessible-name",
                                "object:state-changed:focused"};

}  // namespace

Reader::Reader(const Desktop& desktop) {
    // libatspi finds the accessibility bus through the session bus, or through the X server's
    // root window when it knows one; it must use the desktop's and no other.
    setenv("DBUS_SESSION_BUS_ADDRESS", desktop.sessionBus().c_str(), 1);
    // With these unset, nothing inherited can lead libatspi to a bus other than the session bus
    // set just above.
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // libatspi connects once per process, and lets go at its end.
    static const struct Library {
        bool ready = atspi_init() == 0;
        ~Library() {
            if (ready) atspi_exit();
        }
    } library;
    // After a failed init, connected_ stays false and listener_ null, so the destructor does
    // nothing.
    if (!library.ready) return;
    // Measured answers: a call the program holds up is waited for, not cut off.
    atspi_set_timeout(10000, 10000);
    listener_ = atspi_event_listener_new(&Reader::onEvent, this, nullptr);
    connected_ = true;
    for (const char* type : listened)
        connected_ = atspi_event_listener_register(listener_, type, nullptr) && connected_;
}

Reader::~Reader() {
    if (listener_ == nullptr) return;
    for (const char* type : listened) atspi_event_listener_deregister(listener_, type, nullptr);
    g_object_unref(listener_);
}

void Reader::onEvent(AtspiEvent* event, void* self) {
    // detail1 is kept as detail; source and text stay empty unless the event supplies them.
    Heard heard{event->type, {}, {}, event->detail1};
    if (event->source != nullptr)
        heard.source = hold(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
    // Only a string payload is copied, so a name change that carries an object leaves text empty.
    if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr)
        heard.text = g_value_get_string(&event->any_data);
    static_cast<Reader*>(self)->heard_.push_back(std::move(heard));
    // Everything kept has been copied out of the event before it is freed.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void Reader::dispatch() {
    // Runs every pending source without blocking and returns once none is ready, so heard_ grows
    // only during this call.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

Object Reader::window(pid_t pid, std::chrono::milliseconds timeout) {
    // Polls every 50 ms until the timeout, dispatching first; an empty Object comes back if no
    // window appeared.
    for (const auto until = Clock::now() + timeout; Clock::now() < until;
         std::this_thread::sleep_for(50ms)) {
        dispatch();
        // The desktop is fetched again on each try, so applications that joined the bus since the
        // last try are seen.
        const Object desktop = hold(atspi_get_desktop(0));
        const int apps = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (int a = 0; a < apps; ++a) {
            const Object app = hold(atspi_accessible_get_child_at_index(desktop.get(), a, nullptr));
            if (!app ||
                atspi_accessible_get_process_id(app.get(), nullptr) != static_cast<guint>(pid))
                continue;
            // An application with this pid but no child yet is passed over until a later try;
            // otherwise its first child is taken as the window.
            if (atspi_accessible_get_child_count(app.get(), nullptr) > 0)
                return hold(atspi_accessible_get_child_at_index(app.get(), 0, nullptr));
        }
    }
    return {};
}

std::string nameOf(const Object& object) {
    atspi_accessible_clear_cache(object.get());
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_name(object.get(), &error);
    return taken(name, error);
}

std::string descriptionOf(const Object& object) {
    atspi_accessible_clear_cache(object.get());
    GError* error = nullptr;
    gchar* text = atspi_accessible_get_description(object.get(), &error);
    return taken(text, error);
}

std::string roleOf(const Object& object) {
    atspi_accessible_clear_cache(object.get());
    GError* error = nullptr;
    gchar* role = atspi_accessible_get_role_name(object.get(), &error);
    return taken(role, error);
}

std::optional<std::string> textOf(const Object& object) {
    atspi_accessible_clear_cache(object.get());
    // A missing Text interface gives nullopt, unlike the other queries, where a failure gives an
    // empty string.
    AtspiText* text = atspi_accessible_get_text_iface(object.get());
    if (text == nullptr) return std::nullopt;
    GError* error = nullptr;
    // Offsets 0 to -1 ask for the whole text.
    gchar* content = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    return taken(content, nullptr);
}

bool hasState(const Object& object, int state) {
    atspi_accessible_clear_cache(object.get());
    AtspiStateSet* states = atspi_accessible_get_state_set(object.get());
    if (states == nullptr) return false;
    // The int is cast to AtspiStateType, so callers pass ATSPI_STATE_* values.
    const bool has = atspi_state_set_contains(states, static_cast<AtspiStateType>(state));
    g_object_unref(states);
    return has;
}

bool focused(const Object& object) { return hasState(object, ATSPI_STATE_FOCUSED); }

bool press(const Object& object) {
    AtspiAction* action = atspi_accessible_get_action_iface(object.get());
    if (action == nullptr) return false;
    GError* error = nullptr;
    // Only action 0 is asked for, and it counts as done only when the call returned true and set
    // no error.
    const bool done = atspi_action_do_action(action, 0, &error) && error == nullptr;
    if (error != nullptr) g_error_free(error);
    g_object_unref(action);
    return done;
}

std::vector<Object> descendants(const Object& object) {
    std::vector<Object> out;
    const int count = atspi_accessible_get_child_count(object.get(), nullptr);
    // Preorder: each child comes before its own subtree, and a child that could not be fetched is
    // skipped along with everything under it.
    for (int c = 0; c < count; ++c) {
        Object child = hold(atspi_accessible_get_child_at_index(object.get(), c, nullptr));
        if (!child) continue;
        out.push_back(child);
        for (Object& below : descendants(child)) out.push_back(std::move(below));
    }
    return out;
}

}  // namespace a11y
