// output.h - where the snapshot tool's file goes. A regular file (or a new
// one) is written under a temporary name in its folder and renamed into
// place only when complete, so that a failed write or a stopping signal
// leaves what was there before; devices, pipes and stdout are written
// directly.
#ifndef WRITERS_OUTPUT_H
#define WRITERS_OUTPUT_H

#include <cstdio>
#include <string>

namespace snapshot {

// SIGTERM, SIGINT and SIGHUP (unless ignored, as under nohup) remove the
// temporary file and end as the signal would; a write past the file size
// limit fails with EFBIG instead of ending the process.
void handle_signals();

class Output {
public:
    explicit Output(const char *path) : path_(path) {}
    const char *name() const { return path_ ? path_ : "stdout"; }

    // The file to write, opened; on failure one line and status 1.
    std::FILE *open();
    // Flushes and closes, then puts the file in place; false on failure.
    bool close(int *err);
    // Says why on stderr, removes what is ours and ends with status 1.
    [[noreturn]] void fail(int err);
    [[noreturn]] void fail(const char *why);
    void discard();

private:
    void forget_temp();

    const char *path_;
    std::FILE *file_ = nullptr;
    std::string final_, temp_;
};

}  // namespace snapshot

#endif
