#include "kit/keys.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kit {
namespace {

// The keys not taken yet, oldest first; any thread may press, the program's thread takes.
std::mutex keylock;
std::condition_variable pressed;
std::deque<int> keys;
// Asked for by wake and not yet taken.
bool woken = false;

// Queues the entries of one key, all or none, so a special key is never split by a full queue.
void push(int first, int second, bool pair) {
    {
        std::lock_guard<std::mutex> hold(keylock);
        int room = keyroom - static_cast<int>(keys.size());
        if (room < (pair ? 2 : 1)) return;
        keys.push_back(first);
        if (pair) keys.push_back(second);
    }
    pressed.notify_all();
}

bool valid(int code) {
    return code >= 1 && code <= 255;
}

}  // namespace

void presskey(int character) {
    if (valid(character)) push(character, 0, false);
}

void pressspecial(int code) {
    if (valid(code)) push(0, code, true);
}

bool keywaiting() {
    std::lock_guard<std::mutex> hold(keylock);
    return !keys.empty();
}

bool takekey(int& key, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(keylock);
    auto ready = [] { return !keys.empty(); };
    if (limit.count() < 0)
        pressed.wait(hold, ready);
    else if (!pressed.wait_for(hold, limit, ready))
        return false;
    key = keys.front();
    keys.pop_front();
    return true;
}

void wakeprogram() {
    {
        std::lock_guard<std::mutex> hold(keylock);
        woken = true;
    }
    pressed.notify_all();
}

bool takewake() {
    std::lock_guard<std::mutex> hold(keylock);
    bool was = woken;
    woken = false;
    return was;
}

void stirwaiting() {
    // Taken, so a waiter is either before its look at `also` or waiting.
    { std::lock_guard<std::mutex> hold(keylock); }
    pressed.notify_all();
}

void awaitkeyorwake(bool (*also)()) {
    std::unique_lock<std::mutex> hold(keylock);
    pressed.wait(hold, [also] { return !keys.empty() || woken || (also && also()); });
}

}  // namespace kit
