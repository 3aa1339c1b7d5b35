/*
 * Starts a program by fork and execve and follows it to its end. The constructor prepares whatever
 * allocates memory, such as the argument and environment arrays and the capture files, before the
 * fork; the new process then only sets up its descriptors, signals and user, and execs. A
 * close-on-exec pipe tells the parent whether the exec worked. From then on pid and status hold
 * the state: pid above 0 means started, and a set status means the process has been reaped and its
 * number must not be used again.
 */
#include "tests/child.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// mkstemp makes the file under a unique name, so tests running side by side never share one. An
// empty result makes openfor give -1, which stops the launch.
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

// Without '=' find gives npos and substr returns the whole entry, so "NAME=value" and a bare
// "NAME" both give "NAME".
std::string varname(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The file to run: a name without a slash is looked for along PATH, as a shell would, before
// the fork, since the child may only make async-signal-safe calls.
std::string resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    // An empty entry in PATH means the working folder: ":/bin" with program "ls" tries "./ls",
    // then "/bin/ls".
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

int openfor(const std::string& path, int flags) {
    return path.empty() ? -1 : open(path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env)
    : Child(program, args, Launch{env, "", "", -1, std::nullopt}) {}

Child::Child(const std::string& program, const std::vector<std::string>& args, const Launch& how)
    : errpath(tempfile()) {
    if (how.stdoutpath.empty() && how.stdoutfd < 0) outpath = tempfile();

    std::vector<std::string> vars;
    // Inherited entries that a change names are dropped first, so no variable appears twice: A=0
    // and B=2 with changes "A=1" and "B" leave only A=1.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool changed = false;
        for (const std::string& change : how.env) changed |= varname(change) == varname(entry);
        if (!changed) vars.push_back(entry);
    }
    for (const std::string& change : how.env)
        if (change.find('=') != std::string::npos) vars.push_back(change);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into argv and vars, which must stay unchanged until the exec.
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv) cargv.push_back(a.data());
    for (std::string& v : vars) cenv.push_back(v.data());
    cargv.push_back(nullptr);
    cenv.push_back(nullptr);
    std::string file = resolve(program);

    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = how.stdoutfd >= 0 ? how.stdoutfd
                                : openfor(how.stdoutpath.empty() ? outpath : how.stdoutpath,
                                          O_WRONLY | O_CREAT | O_TRUNC);
    int err = openfor(errpath, O_WRONLY | O_TRUNC);
    // The child writes errno here if exec fails; a successful exec closes it unwritten.
    int report[2] = {-1, -1};
    // If any step fails, pid keeps its initial -1 and neither branch below runs.
    bool ready = !file.empty() && in >= 0 && out >= 0 && err >= 0 && pipe2(report, O_CLOEXEC) == 0;
    if (ready) pid = fork();
    if (pid == 0) {
        // A group of its own, so a signal meant for it reaches nothing else.
        setpgid(0, 0);
        if (!how.dir.empty() && chdir(how.dir.c_str()) != 0) _exit(126);
        // The copies dup2 makes lack close-on-exec, so they outlive the exec while the originals
        // close.
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        // Ignored signals and the blocked mask would survive an exec. SIGKILL and SIGSTOP refuse
        // the change, so results go unchecked.
        for (int number = 1; number < NSIG; ++number) sigaction(number, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // setuid comes last, since the calls before it need root.
        if (how.user &&
            (setgroups(0, nullptr) != 0 || setgid(*how.user) != 0 || setuid(*how.user) != 0))
            _exit(126);
        execve(file.c_str(), cargv.data(), cenv.data());
        int error = errno;
        if (write(report[1], &error, sizeof error) < 0) _exit(127);
        _exit(127);
    }
    // The parent must drop its write end, or the read below would never see the end of the pipe.
    for (int fd : {in, err, report[1]})
        if (fd >= 0) close(fd);
    if (out >= 0 && out != how.stdoutfd) close(out);
    if (pid > 0) {
        int error;
        ssize_t n;
        // Waits for the exec: 0 bytes mean the pipe closed unwritten, more mean errno arrived.
        while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        // The failed child is reaped here, and pid -1 makes started() false.
        if (n > 0) {
            int ignored;
            waitpid(pid, &ignored, 0);
            pid = -1;
        }
    }
    if (report[0] >= 0) close(report[0]);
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
    if (!outpath.empty()) unlink(outpath.c_str());
    unlink(errpath.c_str());
}

std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    if (status || pid <= 0) return status;
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int s;
        // WNOHANG gives 0 while the program runs. The deadline is checked after this, so a limit
        // of 0 still polls once.
        if (waitpid(pid, &s, WNOHANG) == pid) {
            status = s;
            return status;
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Child::signal(int number) {
    // A reaped process number may belong to another process, hence the check of status.
    if (pid > 0 && !status) ::kill(pid, number);
}

std::string Child::out() const {
    return outpath.empty() ? "" : slurp(outpath);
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

int shellstatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // SIGTERM, 15, gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
