// wav.h - stereo samples as a WAV file through libsndfile: 16-bit PCM or
// 32-bit float, the same bytes every run (no PEAK chunk with its time).
//
// The length is given first, so the header goes out first with its true
// sizes and the samples follow in order: nothing is held in memory and
// nothing is sought back, so a pipe, a file and standard output opened for
// appending all get the same bytes. A 16-bit sound whose data passes 4 GiB
// is written as RF64, the WAV that holds 64-bit sizes.
#ifndef WRITERS_WAV_H
#define WRITERS_WAV_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace wav {

constexpr long kMinRate = 8000, kMaxRate = 192000;       // what is written
constexpr long kLeastReadRate = 1000, kMostReadRate = 768000;  // what is read
constexpr double kMaxSeconds = 600;

// Whether libsndfile can be loaded; if not, why.
bool available(std::string *why);

// Whether a sound of this many frames can be written; if not, why.
bool fits(long long frames, bool float32, std::string *why);

// A sound file that libsndfile opens (WAV, RF64, FLAC, MP3, Ogg and the
// rest; "-" is standard input), read from its first frame as often as
// asked. A pipe is copied to a temporary file (deleted at once) first, so
// that any format reads from it as from a file.
class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    // False, with why in Polish or English, when it cannot be opened.
    bool open(const char *path, bool polish, std::string *why);
    long rate() const { return rate_; }
    int channels() const { return channels_; }
    // Every frame from the first, interleaved, as float, to block, in
    // blocks; false, with why, when it cannot be read.
    bool play(const std::function<void(const float *frames, std::size_t count)> &block, std::string *why);

private:
    // The file, stdin, or a copy of what cannot seek, into fd_; false, with why, if not.
    bool descriptor(const char *path, bool polish, std::string *why);
    int fd_ = -1;
    bool own_ = false;   // fd_ is ours to close
    long long start_ = 0;  // where the sound starts in fd_
    long rate_ = 0;
    int channels_ = 0;
    bool polish_ = true;
};

struct Stream;

class WavWriter {
public:
    // Writes exactly frames frames to out (not closed here).
    WavWriter(std::FILE *out, long rate, bool float32, long long frames);
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    bool ok() const;
    // Frames of interleaved left, right samples from -1 to 1.
    bool write(const float *samples, std::size_t frames);
    // False, with errno, if a write failed or not every frame was written.
    bool finish();

private:
    Stream *stream_;
    SNDFILE *file_ = nullptr;
    long long end_ = -1;  // the length of the whole file
};

struct FlacStream;

// Stereo 16-bit FLAC through libsndfile. To a file it goes back at the end
// to fill in the stream's length and checksum; to a pipe (or a file opened
// for appending), where it cannot, those stay "unknown", as FLAC allows.
class FlacWriter {
public:
    FlacWriter(std::FILE *out, long rate);
    ~FlacWriter();
    FlacWriter(const FlacWriter &) = delete;
    FlacWriter &operator=(const FlacWriter &) = delete;

    bool ok() const;
    bool write(const float *samples, std::size_t frames);
    // False, with errno, if a write failed.
    bool finish();

private:
    FlacStream *stream_;
    SNDFILE *file_ = nullptr;
};

}  // namespace wav

#endif
