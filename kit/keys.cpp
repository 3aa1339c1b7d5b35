#include "kit/keys.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "kit/keycodes.h"

namespace kit {
namespace {

// The keys not taken yet, oldest first; any thread may press, the program's thread takes.
struct Queue {
    std::mutex lock;
    std::condition_variable pressed;
    std::deque<int> keys;
    // An Esc pressed when the queue had no room: it comes once every key before it is taken.
    // Esc asks the program to close, and a close is never lost; keys pressed after it come after
    // a close and are dropped, so it never passes a key pressed before it.
    bool escape = false;
    // Asked for by wakeprogram and not yet taken.
    bool woken = false;
};
Queue queue;

// Queues the entries of one key, all or none, so a special key is never split by a full queue.
void push(int first, int second, bool pair) {
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (queue.escape) return;
        int room = keyroom - static_cast<int>(queue.keys.size());
        if (room >= (pair ? 2 : 1)) {
            queue.keys.push_back(first);
            if (pair) queue.keys.push_back(second);
        } else if (!pair && first == keyescape) {
            queue.escape = true;
        } else {
            return;
        }
    }
    queue.pressed.notify_all();
}

bool valid(int code) {
    return code >= 1 && code <= 255;
}

bool waiting() {
    return !queue.keys.empty() || queue.escape;
}

}  // namespace

void presskey(int character) {
    if (valid(character)) push(character, 0, false);
}

void pressspecial(int code) {
    if (valid(code)) push(0, code, true);
}

bool keywaiting() {
    std::lock_guard<std::mutex> hold(queue.lock);
    return waiting();
}

bool takekey(int& key, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(queue.lock);
    if (limit.count() < 0)
        queue.pressed.wait(hold, waiting);
    else if (!queue.pressed.wait_for(hold, limit, waiting))
        return false;
    if (queue.keys.empty()) {
        queue.escape = false;
        key = keyescape;
        return true;
    }
    key = queue.keys.front();
    queue.keys.pop_front();
    return true;
}

void wakeprogram() {
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.woken = true;
    }
    queue.pressed.notify_all();
}

bool takewake() {
    std::lock_guard<std::mutex> hold(queue.lock);
    bool was = queue.woken;
    queue.woken = false;
    return was;
}

void stirwaiting() {
    // Taken, so a waiter is either before its look at `also` or waiting.
    { std::lock_guard<std::mutex> hold(queue.lock); }
    queue.pressed.notify_all();
}

void awaitkeyorwake(bool (*also)()) {
    std::unique_lock<std::mutex> hold(queue.lock);
    queue.pressed.wait(hold, [also] { return waiting() || queue.woken || (also && also()); });
}

}  // namespace kit
