// child.cpp - programs run by the tests.
#include "child.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Starts programs with fork and execve, collects their stdout and stderr through one pipe, and
// reads process figures from /proc. wait() is the centre of Child: it drains the pipe and polls
// until the child is reaped, then records its status, signal and peak memory once. running(),
// kill_now() and run() all go through it. done_ marks the child as reaped; from then on the stored
// status is returned and no signal is sent to its pid. Folder gives a test a temporary directory
// that lasts as long as the object.
extern char **environ;

Child::Child(const std::vector<std::string> &command, const std::vector<std::string> &env,
             const std::string &stdin_path, Peak peak) {
    std::vector<std::string> argv = command;
    if (peak == Peak::Measured) {
        char name[] = "/tmp/child-peak-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        peak_file_ = name;
        // The measuring program goes first and receives the file name, then the original command.
        // pid_ is then that program's, not the measured one's.
        argv.insert(argv.begin(), {PEAK_RSS_BIN, peak_file_});
    }
    int p[2];
    if (pipe(p)) std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
        const int in = open(stdin_path.c_str(), O_RDONLY);
        if (in >= 0) dup2(in, 0);
        dup2(p[1], 1);
        dup2(p[1], 2);
        close(p[0]);
        close(p[1]);
        // A process group of its own lets kill_now() reach the programs this child starts as well.
        setpgid(0, 0);
        std::vector<char *> a, e;
        for (const auto &s : argv) a.push_back(const_cast<char *>(s.c_str()));
        for (const auto &s : env) e.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        // Reached only when execve fails. Descriptor 2 is already the pipe, so the message lands
        // in the captured output, and _exit skips the exit handlers copied from the parent.
        std::fprintf(stderr, "exec %s: %s\n", a[0], std::strerror(errno));
        _exit(127);
    }
    close(p[1]);
    out_ = p[0];
    // Without this, drain() would block on an empty pipe and wait() could overrun its deadline.
    fcntl(out_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
    kill_now();
    if (out_ >= 0) close(out_);
    if (!peak_file_.empty()) std::remove(peak_file_.c_str());
}

void Child::drain() {
    char buf[4096];
    ssize_t k;
    while (out_ >= 0 && (k = read(out_, buf, sizeof buf)) > 0) text_.append(buf, static_cast<std::size_t>(k));
}

// -1 can only mean still running, since exit statuses are 0..255 and death by a signal gives -2.
bool Child::running() { return wait(milliseconds(0)) == -1; }

int Child::wait(milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!done_) {
        // Emptying the pipe on every round keeps a child that writes more than it holds from
        // blocking there and never exiting.
        drain();
        int st;
        rusage ru{};
        const pid_t r = wait4(pid_, &st, WNOHANG, &ru);
        if (r == pid_) {
            done_ = true;
            peak_kb_ = ru.ru_maxrss;
            if (!peak_file_.empty()) {
                std::ifstream f(peak_file_);
                if (!(f >> peak_kb_)) peak_kb_ = -1;
            }
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -2;
            if (WIFSIGNALED(st)) signal_ = WTERMSIG(st);
            break;
        }
        if (Clock::now() >= end) return -1;
        std::this_thread::sleep_for(milliseconds(2));
    }
    // Picks up what was written between the last round's drain and the exit.
    drain();
    return status_;
}

void Child::kill_now() {
    // The group may not exist yet if the child has not reached setpgid, so the pid is signalled
    // too. The wait afterwards reaps it.
    if (pid_ > 0 && !done_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        wait(milliseconds(5000));
    }
}

std::string Child::output() {
    drain();
    return text_;
}

std::vector<std::string> this_env() {
    std::vector<std::string> env;
    // Without the locale's language: the programs' texts are their default
    // ones unless a test names a language itself.
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "LANG=", 5) && std::strncmp(*e, "LC_ALL=", 7) && std::strncmp(*e, "LC_MESSAGES=", 12))
            env.emplace_back(*e);
    return env;
}

long cpu_ticks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    // The command name stands in parentheses and may contain spaces or ')' itself, so fields are
    // counted from after the last one, starting at 3.
    const std::size_t paren = s.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream rest(s.substr(paren + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
    return ticks;
}

long status_kb(pid_t pid, const char *field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

Result run(const std::vector<std::string> &argv, const std::string &stdin_path, const std::vector<std::string> &env,
           milliseconds deadline) {
    Child c(argv, env, stdin_path);
    const int status = c.wait(deadline);
    // If the deadline passed, status is -1, the output is what came so far, and the destructor of
    // c kills the program.
    return {status, c.output()};
}

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

Folder::Folder() {
    const char *dir = std::getenv("TEST_OUTPUT_DIR");
    std::string name = std::string(dir ? dir : "/tmp") + "/lissajous-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place. On failure path stays empty, which the
    // destructor takes as nothing to remove.
    path = mkdtemp(&name[0]) ? name : "";
}

Folder::~Folder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> Folder::files() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto &e : std::filesystem::directory_iterator(path, ignored)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
