// wav.cpp - the WAV writer over libsndfile.
#include "wav.h"

#include <sndfile.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "lazy.h"

namespace wav {
namespace {

// One list drives both expansions in Sndfile, so each function named here gets its member and its
// lookup together.
#define SNDFILE_CALLS(X) X(sf_open_virtual) X(sf_open_fd) X(sf_command) X(sf_writef_float) X(sf_write_sync) X(sf_close)

// libsndfile, opened for the first WAV.
struct Sndfile {
    LazyLibrary library{"libsndfile.so.1"};
    bool found = true;
    SNDFILE_CALLS(LAZY_MEMBER)
    Sndfile() { SNDFILE_CALLS(LAZY_FIND) }
};

// The static is built on the first call, so the library is looked for once and later calls reuse
// the result.
Sndfile &sndfile() {
    static Sndfile s;
    return s;
}

using Memory = WavWriter::Memory;

sf_count_t mem_length(void *user) { return static_cast<sf_count_t>(static_cast<Memory *>(user)->bytes.size()); }

// Any whence other than SEEK_SET or SEEK_CUR counts from the end: offset -4 on 44 bytes gives 40.
// A negative result stops at 0, but a position past the end is kept.
sf_count_t mem_seek(sf_count_t offset, int whence, void *user) {
    auto *m = static_cast<Memory *>(user);
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : static_cast<long long>(m->bytes.size());
    m->at = std::max<long long>(0, base + offset);
    return m->at;
}

sf_count_t mem_read(void *ptr, sf_count_t count, void *user) {
    auto *m = static_cast<Memory *>(user);
    // At or past the end the difference is zero or negative, so n becomes 0 and nothing is copied.
    const long long n = std::max<long long>(0, std::min<long long>(count, static_cast<long long>(m->bytes.size()) - m->at));
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->at, static_cast<std::size_t>(n));
    m->at += n;
    return n;
}

sf_count_t mem_write(const void *ptr, sf_count_t count, void *user) {
    auto *m = static_cast<Memory *>(user);
    const std::size_t end = static_cast<std::size_t>(m->at + count);
    // Grows but never shrinks: 8 bytes at 40 extend a 44-byte buffer to 48, while 4 bytes
    // rewritten at 4 leave the size alone, keeping the samples behind a header update.
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->at, ptr, static_cast<std::size_t>(count));
    m->at += count;
    return count;
}

sf_count_t mem_tell(void *user) { return static_cast<Memory *>(user)->at; }

}  // namespace

bool available(std::string *why) {
    if (!sndfile().found) *why = sndfile().library.error();
    return sndfile().found;
}

WavWriter::WavWriter(std::FILE *out, long rate, bool float32) : out_(out) {
    const Sndfile &sf = sndfile();
    if (!sf.found) return;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    // libsndfile writes to the descriptor directly, so bytes still in the stdio buffer must go out
    // first to keep their place.
    std::fflush(out);
    const int fd = fileno(out);
    // lseek fails on a pipe, where the header could not be revisited, so the file is then built in
    // memory_.
    in_memory_ = lseek(fd, 0, SEEK_CUR) < 0;
    if (in_memory_) {
        static SF_VIRTUAL_IO io = {mem_length, mem_seek, mem_read, mem_write, mem_tell};
        file_ = sf.sf_open_virtual(&io, SFM_WRITE, &info, &memory_);
    } else {
        // The final 0 leaves fd open after sf_close, since it belongs to out.
        file_ = sf.sf_open_fd(fd, SFM_WRITE, &info, 0);
    }
    if (!file_) return;
    // No PEAK chunk: it carries the time it was written.
    sf.sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

WavWriter::~WavWriter() {
    if (file_) sndfile().sf_close(file_);
}

bool WavWriter::write(const float *samples, std::size_t frames) {
    if (!ok()) return false;
    if (sndfile().sf_writef_float(file_, samples, static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
        failed_ = true;
    return !failed_;
}

bool WavWriter::finish() {
    if (!ok()) return false;
    sndfile().sf_write_sync(file_);
    const bool closed = sndfile().sf_close(file_) == 0;
    // Cleared even when closing failed, so the destructor cannot close the handle twice.
    file_ = nullptr;
    if (!closed) return false;
    // Copied only after sf_close, which completes the header.
    if (in_memory_)
        return std::fwrite(memory_.bytes.data(), 1, memory_.bytes.size(), out_) == memory_.bytes.size();
    return true;
}

}  // namespace wav
