#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program a test runs. Its standard output and error go to files, so the test can read
// them while it runs; the destructor kills it if it is still running.
class Child {
public:
    // env entries "NAME=value" set a variable, a bare "NAME" removes it.
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid > 0; }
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
