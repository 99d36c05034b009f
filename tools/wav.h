// wav.h - stereo samples as a WAV file through libsndfile: 16-bit PCM or
// 32-bit float, the same bytes every run (no PEAK chunk with its time).
#ifndef TOOLS_WAV_H
#define TOOLS_WAV_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace wav {

constexpr long kMinRate = 8000, kMaxRate = 192000;
constexpr double kMaxSeconds = 600;

// Whether libsndfile can be loaded; if not, why.
bool available(std::string *why);

class WavWriter {
public:
    // Writes to out (not closed here): a file is written in place; a pipe
    // gets the whole file at finish(), since a WAV's header holds its length.
    WavWriter(std::FILE *out, long rate, bool float32);
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    // Frames of interleaved left, right samples from -1 to 1.
    bool write(const float *samples, std::size_t frames);
    bool finish();

    struct Memory {
        std::vector<unsigned char> bytes;
        long long at = 0;
    };

private:
    std::FILE *out_;
    SNDFILE *file_ = nullptr;
    bool failed_ = false, in_memory_ = false;
    Memory memory_;
};

}  // namespace wav

#endif
