// wav.h - stereo samples as a WAV file through libsndfile: 16-bit PCM or
// 32-bit float, the same bytes every run (no PEAK chunk with its time).
//
// The length is given first, so the header goes out first with its true
// sizes and the samples follow in order: nothing is held in memory and
// nothing is sought back, so a pipe, a file and standard output opened for
// appending all get the same bytes. A 16-bit sound whose data passes 4 GiB
// is written as RF64, the WAV that holds 64-bit sizes.
#ifndef TOOLS_WAV_H
#define TOOLS_WAV_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace wav {

constexpr long kMinRate = 8000, kMaxRate = 192000;
constexpr double kMaxSeconds = 600;

// Whether libsndfile can be loaded; if not, why.
bool available(std::string *why);

// Whether a sound of this many frames can be written; if not, why.
bool fits(long long frames, bool float32, std::string *why);

// Reads a sound file that libsndfile opens (WAV, FLAC, RF64 and the rest;
// "-" is standard input) in blocks: begin() is told its rate and channels,
// then block() its frames, interleaved, as float. False, with why, when it
// cannot be opened or read.
bool read_sound(const char *path, const std::function<void(long rate, int channels)> &begin,
                const std::function<void(const float *frames, std::size_t count)> &block, std::string *why);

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

}  // namespace wav

#endif
