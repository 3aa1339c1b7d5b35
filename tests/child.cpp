#include "tests/child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::string tempfile() {
    char name[] = "/tmp/verlet-child-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "";
    close(fd);
    return name;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string varname(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env)
    : outpath(tempfile()), errpath(tempfile()) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool changed = false;
        for (const std::string& change : env) changed |= varname(change) == varname(entry);
        if (!changed) vars.push_back(entry);
    }
    for (const std::string& change : env)
        if (change.find('=') != std::string::npos) vars.push_back(change);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv) cargv.push_back(a.data());
    for (std::string& v : vars) cenv.push_back(v.data());
    cargv.push_back(nullptr);
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outpath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&files, 2, errpath.c_str(), O_WRONLY | O_TRUNC, 0);
    // A group of its own, so a signal meant for it reaches nothing else.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    if (posix_spawnp(&pid, program.c_str(), &files, &attr, cargv.data(), cenv.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
}

Child::~Child() {
    // Asked first, so a server removes its lock and socket; forced if it does not go.
    if (pid > 0 && !status) {
        ::kill(pid, SIGTERM);
        if (!wait(std::chrono::seconds(10))) {
            ::kill(pid, SIGKILL);
            int ignored;
            waitpid(pid, &ignored, 0);
        }
    }
    unlink(outpath.c_str());
    unlink(errpath.c_str());
}

std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    if (status || pid <= 0) return status;
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int s;
        if (waitpid(pid, &s, WNOHANG) == pid) {
            status = s;
            return status;
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Child::signal(int number) {
    if (pid > 0 && !status) ::kill(pid, number);
}

std::string Child::out() const {
    return slurp(outpath);
}
std::string Child::err() const {
    return slurp(errpath);
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + std::to_string(WTERMSIG(status)) +
               (WCOREDUMP(status) ? " with a core" : "");
    return "wait status " + std::to_string(status);
}
