#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEventListener AtspiEventListener;
typedef struct _AtspiEvent AtspiEvent;

namespace a11y {

class Desktop;
using Clock = std::chrono::steady_clock;

// One held reference to an object a program shows on the accessibility bus.
using Object = std::shared_ptr<AtspiAccessible>;

// What an event said: its type, and the text it carried (empty when it carried no text, for
// instance a reference to the object in place of its new name).
struct Heard {
    std::string type;
    std::string text;
    Object source;
    int detail = 0;
};

// A screen reader's view of the programs on a desktop's accessibility bus, through libatspi.
// Its calls and the events it hears run on the thread that made it; there is one per process.
class Reader {
public:
    explicit Reader(const Desktop& desktop);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool connected() const { return connected_; }
    // The top-level window of the program with this process id, once it is on the bus.
    Object window(pid_t pid, std::chrono::milliseconds timeout);
    // Takes in the events that have arrived.
    void dispatch();
    const std::vector<Heard>& heard() const { return heard_; }

private:
    static void onEvent(AtspiEvent* event, void* self);

    bool connected_ = false;
    AtspiEventListener* listener_ = nullptr;
    std::vector<Heard> heard_;
};

// Questions about one object, each asked of the program (nothing from libatspi's cache).
std::string nameOf(const Object& object);
std::string descriptionOf(const Object& object);
std::string roleOf(const Object& object);
// Its text through the Text interface; nothing when it offers none.
std::optional<std::string> textOf(const Object& object);
bool hasState(const Object& object, int state);
bool focused(const Object& object);
// Asks for its first action (a button's press); false when the call failed.
bool press(const Object& object);
// Every object under this one, depth first.
std::vector<Object> descendants(const Object& object);

}  // namespace a11y
