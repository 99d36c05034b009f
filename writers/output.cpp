// output.cpp - the tool's file, written whole or not at all.
#include "writers/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "writers/words.h"

namespace snapshot {
namespace {

// The temporary file being written, for the signal handler to remove: a
// stopped run leaves what was there before, and nothing of its own.
char g_temp[PATH_MAX + 32];
volatile std::sig_atomic_t g_have_temp = 0;
const int kStopping[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void remove_temp_and_end(int sig) {
    if (g_have_temp) unlink(g_temp);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void handle_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    for (int sig : kStopping) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = remove_temp_and_end;
        sigemptyset(&act.sa_mask);
        sigaction(sig, &act, nullptr);
    }
}

std::FILE *Output::open() {
    if (!path_) return file_ = stdout;
    struct stat st;
    const bool exists = stat(path_, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        file_ = std::fopen(path_, "wb");
        if (!file_) fail(errno);
        return file_;
    }
    // Through a symbolic link the file it names is replaced, not the
    // link; a link to nothing is refused, as cp refuses it.
    struct stat link;
    if (!exists && lstat(path_, &link) == 0 && S_ISLNK(link.st_mode)) fail(say(Say::DanglingLink).c_str());
    char *real = exists ? realpath(path_, nullptr) : nullptr;
    final_ = real ? real : path_;
    std::free(real);
    const std::size_t slash = final_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    temp_ = dir + "." + base + ".XXXXXX";
    // A name the folder takes, whose temporary name it would not: a short one.
    const long longest = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (longest > 0 && base.size() + 8 > static_cast<std::size_t>(longest)) temp_ = dir + ".lissajous.XXXXXX";
    if (temp_.size() >= sizeof g_temp) fail(ENAMETOOLONG);
    // The stopping signals wait while the file is made and its name
    // recorded: none can land between the two and leave it behind.
    sigset_t stopping, before;
    sigemptyset(&stopping);
    for (int sig : kStopping) sigaddset(&stopping, sig);
    sigprocmask(SIG_BLOCK, &stopping, &before);
    std::memcpy(g_temp, temp_.c_str(), temp_.size() + 1);
    const int fd = mkstemp(g_temp);
    const int made = errno;
    if (fd >= 0) g_have_temp = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
        temp_.clear();
        fail(made);
    }
    temp_ = g_temp;
    // The mode a plain create would give, or the old file's.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (!file_) fail(errno);
    return file_;
}

bool Output::close(int *err) {
    errno = 0;
    const bool ok = path_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
    file_ = nullptr;
    if (ok && !temp_.empty() && std::rename(temp_.c_str(), final_.c_str()) != 0) {
        *err = errno;
        return false;
    }
    if (ok) forget_temp();
    *err = errno;
    return ok;
}

void Output::fail(int err) { fail(say(Say::NotWritten, {std::strerror(err ? err : EIO)}).c_str()); }

void Output::fail(const char *why) {
    std::fprintf(stderr, "lissajous-snapshot: %s: %s\n", name(), why);
    discard();
    std::exit(1);
}

void Output::discard() {
    if (file_ && file_ != stdout) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) std::remove(temp_.c_str());
    forget_temp();
}

void Output::forget_temp() {
    g_have_temp = 0;
    temp_.clear();
}


}  // namespace snapshot
