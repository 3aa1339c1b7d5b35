#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// How a test starts a program, beyond its arguments.
struct Launch {
    // Entries "NAME=value" set a variable, a bare "NAME" removes it; the rest is inherited.
    std::vector<std::string> env;
    // The working folder; empty: the test's own.
    std::string dir;
    // Standard output on this file (opened for writing, made if missing, emptied) or on this
    // descriptor of the test's, instead of a capture; out() is then empty.
    std::string stdoutpath;
    int stdoutfd = -1;
    // Run as this user, as its group too and with no other groups (the test must be root).
    std::optional<uid_t> user;

    Launch& in(std::string folder) {
        dir = std::move(folder);
        return *this;
    }
    Launch& as(uid_t id) {
        user = id;
        return *this;
    }
};

// A program a test runs, in a process group of its own, with standard input from /dev/null,
// every signal at its default action and none blocked, whatever the test runner was started
// with. Its standard output and error go to files, so the test can read them while it runs; the
// destructor ends it if it is still running.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args,
          const Launch& how = Launch());
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // False when the program could not be started at all (not found, say).
    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    // The wait status once it has ended; nothing if it still runs after limit.
    std::optional<int> wait(std::chrono::milliseconds limit);
    void signal(int number);
    std::string out() const;
    std::string err() const;

private:
    pid_t pid = -1;
    std::optional<int> status;
    std::string outpath;
    std::string errpath;
};

// A wait status in words: "exit status 0", "signal 15", "signal 11 with a core".
std::string describe(int status);

// A wait status as a shell gives it: the exit status, or 128 + the signal that ended it.
int shellstatus(int status);
