// wav.cpp - the WAV writer over libsndfile.
//
// libsndfile writes a WAV's header with the sizes of what it has been given
// so far, and on closing seeks back to write it again. Here it writes
// through a stream of our own: its header is held while the last frame is
// sought to and written once, so that the header it then writes has the
// true sizes; that header goes out, and from the first frame on every byte
// goes out as it comes. A later rewrite of the header must repeat it.
#include "writers/wav.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "writers/lazy.h"
#include "writers/words.h"

namespace wav {

#define SNDFILE_CALLS(X) \
    X(sf_open_virtual) X(sf_open_fd) X(sf_command) X(sf_seek) X(sf_writef_float) X(sf_readf_float) X(sf_error) X(sf_close) X(sf_strerror)

namespace {

// libsndfile, opened for the first WAV.
LAZY_LIBRARY(Sndfile, "libsndfile.so.1", SNDFILE_CALLS)
Sndfile &sndfile() { return opened<Sndfile>(); }

// A plain WAV's sizes are 32 bits; past this its data needs RF64.
constexpr long long kWavDataLimit = 0xFFFFFFFFLL - 4096;

}  // namespace

struct Stream {
    std::FILE *out;
    std::vector<unsigned char> header;  // what is before the first frame
    long long data_at = -1;             // where the first frame goes, once the header is made
    long long at = 0, length = 0;       // where libsndfile is, and the length it has made
    long long sent = 0;                 // bytes gone out; 0 while the header is held
    int err = 0;                        // the first failure: errno, or EIO for a write out of order
};

namespace {

void failed(Stream *s, int err) {
    if (!s->err) s->err = err ? err : EIO;
}

sf_count_t s_length(void *user) {
    auto *s = static_cast<Stream *>(user);
    return std::max(s->length, s->sent);
}

sf_count_t s_seek(sf_count_t offset, int whence, void *user) {
    auto *s = static_cast<Stream *>(user);
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s_length(user);
    s->at = std::max<long long>(0, base + offset);
    return s->at;
}

sf_count_t s_read(void *, sf_count_t, void *) { return 0; }

sf_count_t s_write(const void *ptr, sf_count_t count, void *user) {
    auto *s = static_cast<Stream *>(user);
    const auto *bytes = static_cast<const unsigned char *>(ptr);
    const long long n = count;
    if (s->sent == 0) {
        // Held: the header is kept; the frame written to make the sizes is dropped.
        if (s->data_at < 0 || s->at < s->data_at) {
            const std::size_t end = static_cast<std::size_t>(s->at + n);
            if (end > s->header.size()) s->header.resize(end);
            std::memcpy(s->header.data() + s->at, bytes, static_cast<std::size_t>(n));
        }
    } else if (s->at + n <= static_cast<long long>(s->header.size())) {
        // The header again: it must be the one that went out.
        if (std::memcmp(s->header.data() + s->at, bytes, static_cast<std::size_t>(n)) != 0) failed(s, EIO);
    } else if (s->at == s->sent) {
        errno = 0;
        if (std::fwrite(bytes, 1, static_cast<std::size_t>(n), s->out) != static_cast<std::size_t>(n)) failed(s, errno);
        s->sent += n;
    } else {
        failed(s, EIO);  // libsndfile went somewhere a stream cannot
    }
    s->at += n;
    s->length = std::max(s->length, s->at);
    return count;
}

sf_count_t s_tell(void *user) { return static_cast<Stream *>(user)->at; }

}  // namespace

bool available(std::string *why) {
    if (!sndfile().found) *why = sndfile().library.error();
    return sndfile().found;
}

namespace {

// Why a file cannot be opened or read: in Polish the common reasons in
// words, any other with the system's own in brackets.
std::string open_error(int err, bool polish) {
    switch (err) {
        case ENOENT: return snapshot::say_in(polish, snapshot::Say::NoSuchFile);
        case EACCES: return snapshot::say_in(polish, snapshot::Say::NoPermission);
        case EISDIR: return snapshot::say_in(polish, snapshot::Say::IsDirectory);
        default: return snapshot::say_in(polish, snapshot::Say::InputError, {std::strerror(err)});
    }
}

// A sample a take cannot hold: not a number, infinite, or past +60 dB of
// full scale (a float file's samples may pass 1 a little, never by that).
constexpr float kMostSample = 1000;

// Why a block holds such a sample, with the frame it is in; empty if none.
std::string bad_sample(const float *s, std::size_t n, long long first_frame, int channels, bool polish) {
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(s[i]) && std::fabs(s[i]) <= kMostSample) continue;
        const std::string frame = std::to_string(first_frame + static_cast<long long>(i) / channels);
        if (!std::isfinite(s[i]))
            return snapshot::say_in(polish, snapshot::Say::NotFinite, {frame});
        char v[32];
        std::snprintf(v, sizeof v, "%g", static_cast<double>(s[i]));
        return snapshot::say_in(polish, snapshot::Say::OutOfRange, {v, frame});
    }
    return "";
}

// The most of a pipe that is copied: over an hour of 16-bit stereo at 96 kHz.
constexpr long long kMostCopied = 2LL << 30;
// A copy's first bytes are checked for a sound file's header once it holds this many.
constexpr long long kHeaderBytes = 1 << 16;

bool sound_header(int fd) {
    SF_INFO info{};
    SNDFILE *f = sndfile().sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (f) sndfile().sf_close(f);
    return f != nullptr;
}

// What from holds, copied to a temporary file with no name, at its start;
// -1 with why on failure. Bytes that do not open as sound, or more than
// kMostCopied of them, end the copy (and the file) at once.
int copied(int from, bool polish, std::string *why) {
    const char *dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/lissajous-listen-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    auto failed = [&](const std::string &reason) {
        *why = reason;
        if (fd >= 0) close(fd);
        return -1;
    };
    auto system = [&](int err) { return failed(snapshot::say_in(polish, snapshot::Say::CannotCopy, {open_error(err, polish)})); };
    if (fd < 0) return system(errno);
    unlink(name.c_str());
    std::vector<char> buffer(1 << 16);
    long long written = 0;
    bool checked = false;
    // The header checked where it is: pwrite, so that its reads move no offset of the copy's.
    auto check = [&]() {
        checked = true;
        return sound_header(fd);
    };
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return system(errno);
        }
        if (written + got > kMostCopied) return failed(snapshot::say_in(polish, snapshot::Say::InputTooLong, {"2 GiB"}));
        for (ssize_t at = 0; at < got;) {
            const ssize_t put = pwrite(fd, buffer.data() + at, static_cast<std::size_t>(got - at), written);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return system(put < 0 ? errno : EIO);
            at += put, written += put;
        }
        if (!checked && written >= kHeaderBytes && !check())
            return failed(snapshot::say_in(polish, snapshot::Say::NotSoundFile, {sndfile().sf_strerror(nullptr)}));
    }
    return fd;
}

}  // namespace

SoundFile::~SoundFile() {
    if (own_ && fd_ >= 0) close(fd_);
}

bool SoundFile::descriptor(const char *path, bool polish, std::string *why) {
    struct stat st {};
    if (!std::strcmp(path, "-")) {
        // A closed stdin is said so (a file opened later would take its number).
        if (fcntl(STDIN_FILENO, F_GETFD) < 0) {
            *why = snapshot::say_in(polish, snapshot::Say::StdinClosed);
            return false;
        }
        // A file given as stdin is read where it stands; a pipe is copied.
        const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && at >= 0) {
            fd_ = STDIN_FILENO, start_ = at;
        } else {
            fd_ = copied(STDIN_FILENO, polish, why), own_ = true;
            if (fd_ < 0) return false;
        }
    } else {
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC), own_ = true;
        if (fd_ < 0) {
            *why = open_error(errno, polish);
            return false;
        }
        if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
            *why = open_error(EISDIR, polish);
            return false;
        }
        // A named pipe (as <(...) gives) or a device cannot seek: copied, as stdin is.
        if (!S_ISREG(st.st_mode)) {
            const int in = fd_;
            fd_ = copied(in, polish, why);
            close(in);
            if (fd_ < 0) return false;
        }
    }
    return true;
}

bool SoundFile::open(const char *path, bool polish, std::string *why) {
    polish_ = polish;
    const Sndfile &sf = sndfile();
    if (!sf.found) {
        *why = sf.library.error();
        return false;
    }
    if (!descriptor(path, polish, why)) return false;
    SF_INFO info{};
    if (lseek(fd_, start_, SEEK_SET) < 0) {
        *why = open_error(errno, polish);
        return false;
    }
    SNDFILE *f = sf.sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
    if (!f) {
        *why = snapshot::say_in(polish, snapshot::Say::NotSoundFile, {sf.sf_strerror(nullptr)});
        return false;
    }
    sf.sf_close(f);
    rate_ = info.samplerate;
    channels_ = info.channels;
    // A rate from the file's header sizes what reads it: past the highest
    // a sound card records, it is refused before anything is allocated.
    if (rate_ < kLeastReadRate || rate_ > kMostReadRate) {
        const std::string r = std::to_string(rate_);
        *why = snapshot::say_in(polish, snapshot::Say::RateBeyond, {r});
        return false;
    }
    return true;
}

bool SoundFile::play(const std::function<void(const float *frames, std::size_t count)> &block, std::string *why) {
    const Sndfile &sf = sndfile();
    SF_INFO info{};
    errno = 0;
    SNDFILE *f = lseek(fd_, start_, SEEK_SET) < 0 ? nullptr : sf.sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
    if (!f) {
        *why = snapshot::say_in(polish_, snapshot::Say::CannotReadAgain, {open_error(errno ? errno : EIO, polish_)});
        return false;
    }
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> frames(static_cast<std::size_t>(kBlock * info.channels));
    sf_count_t got;
    long long at = 0;
    std::string bad;
    while (bad.empty() && (got = sf.sf_readf_float(f, frames.data(), kBlock)) > 0) {
        const std::size_t n = static_cast<std::size_t>(got);
        bad = bad_sample(frames.data(), n * static_cast<std::size_t>(info.channels), at, info.channels, polish_);
        if (bad.empty()) block(frames.data(), n);
        at += got;
    }
    const bool read = bad.empty() && sf.sf_error(f) == SF_ERR_NO_ERROR;
    if (!bad.empty()) *why = bad;
    else if (!read) *why = snapshot::say_in(polish_, snapshot::Say::CannotRead, {sf.sf_strerror(f)});
    sf.sf_close(f);
    return read;
}

bool fits(long long frames, bool float32, std::string *why) {
    // libsndfile counts bytes in 64 signed bits: RF64's own limit is twice that.
    if (frames > std::numeric_limits<long long>::max() / 8) {
        *why = snapshot::say(snapshot::Say::LongerThanWav);
        return false;
    }
    if (!float32 || frames * 8 <= kWavDataLimit) return true;
    *why = snapshot::say(snapshot::Say::FloatTooLarge, {std::to_string(frames * 8 / (1LL << 30))});
    return false;
}

WavWriter::WavWriter(std::FILE *out, long rate, bool float32, long long frames)
    : stream_(new Stream{out, {}}) {
    const Sndfile &sf = sndfile();
    if (!sf.found || frames < 1) return;
    const int bytes = float32 ? 4 : 2;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = (frames * 2 * bytes > kWavDataLimit ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
                  (float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    static SF_VIRTUAL_IO io = {s_length, s_seek, s_read, s_write, s_tell};
    file_ = sf.sf_open_virtual(&io, SFM_WRITE, &info, stream_);
    if (!file_) return;
    // No PEAK chunk: it carries the time it was written.
    sf.sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // The last frame, so that libsndfile knows the length; then its header
    // with the true sizes goes out, and the frames follow from the first.
    stream_->data_at = static_cast<long long>(stream_->header.size());
    const float last[2] = {0, 0};
    if (sf.sf_seek(file_, frames - 1, SEEK_SET) != frames - 1 || sf.sf_writef_float(file_, last, 1) != 1 ||
        sf.sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0) != 0 ||
        static_cast<long long>(stream_->header.size()) != stream_->data_at) {
        failed(stream_, EIO);
        return;
    }
    errno = 0;
    const std::size_t held = stream_->header.size();
    if (std::fwrite(stream_->header.data(), 1, held, out) != held) failed(stream_, errno);
    stream_->sent = stream_->data_at;
    if (sf.sf_seek(file_, 0, SEEK_SET) != 0) failed(stream_, EIO);
    end_ = stream_->data_at + frames * 2 * bytes;
}

WavWriter::~WavWriter() {
    if (file_) sndfile().sf_close(file_);
    delete stream_;
}

bool WavWriter::ok() const { return file_ != nullptr && !stream_->err; }

bool WavWriter::write(const float *samples, std::size_t frames) {
    if (!ok()) return false;
    if (sndfile().sf_writef_float(file_, samples, static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
        failed(stream_, errno);
    if (stream_->err) errno = stream_->err;
    return !stream_->err;
}

bool WavWriter::finish() {
    if (!ok()) {
        errno = stream_->err ? stream_->err : EIO;
        return false;
    }
    const bool closed = sndfile().sf_close(file_) == 0;
    file_ = nullptr;
    // Every frame the header promised, no more and no fewer.
    if (!closed || stream_->sent != end_) failed(stream_, EIO);
    errno = stream_->err;
    return !stream_->err;
}

struct FlacStream {
    std::FILE *out;
    bool seekable = false;
    long long base = 0, at = 0, length = 0;  // where the stream starts in out; where libsndfile is
    int err = 0;
};

namespace {

sf_count_t f_length(void *user) { return static_cast<FlacStream *>(user)->length; }

sf_count_t f_seek(sf_count_t offset, int whence, void *user) {
    auto *s = static_cast<FlacStream *>(user);
    const long long to = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s->length) + offset;
    if (to == s->at) return to;
    if (!s->seekable || to < 0 || fseeko(s->out, static_cast<off_t>(s->base + to), SEEK_SET) != 0) return -1;
    s->at = to;
    return to;
}

sf_count_t f_write(const void *ptr, sf_count_t count, void *user) {
    auto *s = static_cast<FlacStream *>(user);
    errno = 0;
    const std::size_t put = std::fwrite(ptr, 1, static_cast<std::size_t>(count), s->out);
    if (put != static_cast<std::size_t>(count) && !s->err) s->err = errno ? errno : EIO;
    s->at += static_cast<long long>(put);
    s->length = std::max(s->length, s->at);
    return static_cast<sf_count_t>(put);
}

sf_count_t f_tell(void *user) { return static_cast<FlacStream *>(user)->at; }

}  // namespace

FlacWriter::FlacWriter(std::FILE *out, long rate) : stream_(new FlacStream{out}) {
    const Sndfile &sf = sndfile();
    if (!sf.found) return;
    struct stat st {};
    const int flags = fcntl(fileno(out), F_GETFL);
    const off_t base = ftello(out);
    stream_->seekable = fstat(fileno(out), &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && !(flags & O_APPEND) && base >= 0;
    stream_->base = stream_->seekable ? base : 0;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    static SF_VIRTUAL_IO io = {f_length, f_seek, s_read, f_write, f_tell};
    file_ = sf.sf_open_virtual(&io, SFM_WRITE, &info, stream_);
}

FlacWriter::~FlacWriter() {
    if (file_) sndfile().sf_close(file_);
    delete stream_;
}

bool FlacWriter::ok() const { return file_ != nullptr && !stream_->err; }

bool FlacWriter::write(const float *samples, std::size_t frames) {
    if (!ok()) return false;
    if (sndfile().sf_writef_float(file_, samples, static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames) &&
        !stream_->err)
        stream_->err = EIO;
    if (stream_->err) errno = stream_->err;
    return !stream_->err;
}

bool FlacWriter::finish() {
    if (!file_) {
        errno = EIO;
        return false;
    }
    sndfile().sf_close(file_);  // to a pipe, its seek back to the header fails: that is expected
    file_ = nullptr;
    errno = stream_->err;
    return !stream_->err;
}

}  // namespace wav
