// child.h - a program run by a test, with its output captured and every
// wait bounded by a deadline; the destructor kills what is still running.
#ifndef TESTS_CHILD_H
#define TESTS_CHILD_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A child process with stdout and stderr captured.
class Child {
public:
    // How peak_kb() is known: from the kernel's count for this child, which
    // starts at this (the forking) process's own peak, or Measured by a small
    // process between them (tests/peak_rss.cpp), the program's alone.
    enum class Peak { Inherited, Measured };
    // stdin_path: a file for its standard input (default: /dev/null).
    Child(const std::vector<std::string> &argv, const std::vector<std::string> &env,
          const std::string &stdin_path = "/dev/null", Peak peak = Peak::Inherited);
    ~Child();
    pid_t pid() const { return pid_; }
    // Exit status, or -1 if still running at the deadline, -2 if killed by a signal.
    int wait(milliseconds deadline);
    bool running();
    void kill_now();
    std::string output();  // what it wrote so far (after it ended: all of it)
    long peak_kb() const { return peak_kb_; }  // its peak resident memory, once it has ended
    int signal() const { return signal_; }     // the signal that ended it, or 0

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    bool done_ = false;
    long peak_kb_ = -1;
    std::string peak_file_;  // where the measured peak is written
    int signal_ = 0;
    std::string text_;
    void drain();
};

// The environment of this process.
std::vector<std::string> this_env();

// A program run to its end: its status (as Child::wait gives it) and
// everything it wrote on stdout and stderr.
struct Result {
    int status;
    std::string output;
};
Result run(const std::vector<std::string> &argv, const std::string &stdin_path = "/dev/null",
           const std::vector<std::string> &env = this_env(), milliseconds deadline = milliseconds(120000));

// A file's bytes (empty when it cannot be read).
std::string read_file(const std::string &path);

// A folder of the test's own, under TEST_OUTPUT_DIR or /tmp, removed with
// whatever is in it.
struct Folder {
    std::string path;
    Folder();
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    std::vector<std::string> files() const;  // the names in it
};

// A process's user and system time so far, in clock ticks, and a field of
// its /proc status in kB (VmHWM:, RssAnon: and the like), -1 when unknown.
long cpu_ticks(pid_t pid);
long status_kb(pid_t pid, const char *field);

#endif
