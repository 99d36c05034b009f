// step_search.cpp - the blocks of each channel, their runs, and the stretches.
#include "reading/step_search.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <complex>

#include "reading/tone_frames.h"

namespace bode {

namespace {

constexpr double kSameShare = 0.005;    // two blocks' tones this near (or a tenth of a bin) are one
constexpr int kClick = 2;               // blocks a click may take out of a step
constexpr int kChunksAHop = 8;          // the loudness is kept in chunks of an eighth of a hop
constexpr double kQuiet = 0.1;          // a chunk this far (10 dB) below its step's level is before the tone

using tones::wrap;

// One search block: its tone's frequency, and whether it holds one.
struct Block {
    double hz = 0;
    bool tone = false;
};

// One channel's blocks. A block that goes on with the tone of the block
// before is told by that tone's own share of it (one bin, at its
// frequency); any other by its spectrum's loudest bin. Either way the tone's
// frequency comes from its phase's advance since the block before, to a
// small part of a bin (or from a parabola where that block had none).
class Channel {
public:
    explicit Channel(std::size_t size) : size_(size), window_(tones::hann_window(size)), ring_(size, 0.0f), in_(size) {
        for (double w : window_) sum_w_ += w, sum_ww_ += w * w;
    }
    // The sample at the ring's place at (the oldest of the block to come).
    void put(std::size_t at, float x) {
        ring_[at] = x;
        chunk_energy_ += static_cast<double>(x) * x;
    }
    void end_chunk(std::size_t samples) {
        chunks_.push_back(static_cast<float>(chunk_energy_ / static_cast<double>(samples)));
        chunk_energy_ = 0;
    }
    // The block ending at the ring's place at, searched.
    void block(std::size_t at, long rate, std::size_t hop) {
        double mean = 0, energy = 0, windowed = 0;
        for (float x : ring_) mean += x;
        mean /= static_cast<double>(size_);
        const std::size_t mask = size_ - 1;
        for (std::size_t i = 0; i < size_; ++i) {
            const double x = ring_[(at + i) & mask] - mean;
            in_[i] = x * window_[i];
            energy += x * x, windowed += in_[i] * in_[i];
        }
        const double rms = std::sqrt(energy / static_cast<double>(size_));
        loudest_ = std::max(loudest_, rms);
        Block b;
        const bool loud = rms >= kSilent;
        // The tone of the block before, where it holds on.
        if (loud && last_tone_) {
            const std::complex<double> z = at_omega(omega_);
            const double share = 2 * std::norm(z) * sum_ww_ / (sum_w_ * sum_w_ * windowed);
            if (share >= kTonal) {
                const double d = wrap(std::arg(z) - std::arg(last_z_) - omega_ * static_cast<double>(hop));
                b.tone = true;
                b.hz = (omega_ + d / static_cast<double>(hop)) * static_cast<double>(rate) / (2 * kPi);
                last_z_ = z;
                blocks_.push_back(b);
                return;
            }
        }
        if (loud) b = loudest_bin(rate);
        // The tone measured at its own frequency, for the next block.
        last_tone_ = b.tone;
        if (b.tone) omega_ = 2 * kPi * b.hz / static_cast<double>(rate), last_z_ = at_omega(omega_);
        blocks_.push_back(b);
    }
    // A block not searched, as the other channel's tone found it.
    void skip() {
        blocks_.push_back(Block{});
        last_tone_ = false;
    }
    const std::vector<Block> &blocks() const { return blocks_; }
    const std::vector<float> &chunks() const { return chunks_; }
    double loudest() const { return loudest_; }

private:
    // The windowed block's amplitude at omega radians a sample.
    std::complex<double> at_omega(double omega) const {
        double re = 1, im = 0, sr = 0, si = 0;
        const double tr = std::cos(omega), ti = -std::sin(omega);
        for (std::size_t i = 0; i < size_; ++i) {
            sr += in_[i] * re, si += in_[i] * im;
            const double r = re * tr - im * ti;
            im = re * ti + im * tr, re = r;
        }
        return {sr, si};
    }
    // The spectrum's loudest bin above the mean's, a tone where it and its
    // neighbours hold kTonal of the block, its frequency by a parabola.
    Block loudest_bin(long rate) {
        Block b;
        fft_.fwd(out_, in_);
        const tones::Loudest l = tones::loudest_bin(out_, size_ / 2 + 1, 1);  // the rest of the spectrum mirrors it
        const std::size_t peak = l.bin;
        b.tone = l.share >= kTonal;
        if (b.tone) {
            const double bin = static_cast<double>(rate) / static_cast<double>(size_);
            b.hz = tones::peak_bin(std::norm(out_[peak - 1]), std::norm(out_[peak]), std::norm(out_[peak + 1]), peak) * bin;
        }
        return b;
    }

    std::size_t size_;
    std::vector<double> window_;
    double sum_w_ = 0, sum_ww_ = 0;
    std::vector<float> ring_;
    std::vector<double> in_;
    Eigen::FFT<double> fft_;
    std::vector<std::complex<double>> out_;
    bool last_tone_ = false;
    double omega_ = 0, loudest_ = 0, chunk_energy_ = 0;
    std::complex<double> last_z_;
    std::vector<Block> blocks_;
    std::vector<float> chunks_;  // each chunk's mean square
};

// A step as a channel's blocks hold it: first to last, and its tone.
struct Run {
    std::size_t first, last;
    double hz;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

bool same(double f, double g, double bin) { return std::fabs(f - g) <= std::max(kSameShare * std::max(f, g), 0.1 * bin); }

// Runs of blocks holding one tone, a click of up to kClick blocks inside one
// bridged, each at least kLeastStep long.
std::vector<Run> runs_of(const std::vector<Block> &b, double bin, std::size_t size, std::size_t hop, long rate) {
    std::vector<Run> runs;
    for (std::size_t k = 0; k < b.size(); ++k) {
        if (!b[k].tone) continue;
        // Against the run's first block: a step's tone is held, and two close
        // steps' mixed blocks between them drift from one to the other.
        if (!runs.empty() && k - runs.back().last <= 1 && same(b[k].hz, b[runs.back().first].hz, bin)) {
            runs.back().last = k;
        } else {
            runs.push_back(Run{k, k, 0});
        }
    }
    auto tone_of = [&b](const Run &r) {
        std::vector<double> hz;
        for (std::size_t k = r.first; k <= r.last; ++k)
            if (b[k].tone) hz.push_back(b[k].hz);
        return median(hz);
    };
    std::vector<Run> merged;
    for (Run r : runs) {
        r.hz = tone_of(r);
        if (!merged.empty() && r.first - merged.back().last <= kClick + 1 && same(r.hz, merged.back().hz, bin)) {
            merged.back().last = r.last;
            merged.back().hz = tone_of(merged.back());
        } else {
            merged.push_back(r);
        }
    }
    std::vector<Run> steps;
    const double least = kLeastStep * static_cast<double>(rate) - static_cast<double>(hop);
    for (const Run &r : merged) {
        const double span = static_cast<double>((r.last - r.first) * hop + size);
        if (span >= least && r.last >= r.first + 3) steps.push_back(r);
    }
    return steps;
}

}  // namespace

struct StepSearch::Parts {
    long rate;
    int channels;
    std::size_t size = 1024, hop = 512, chunk = 64, at = 0;
    long long filled = 0;
    std::vector<Channel> channel;

    Parts(long r, int c) : rate(r), channels(c) {
        while (static_cast<double>(size) < kBlockSeconds * static_cast<double>(rate)) size *= 2;
        hop = size / 2, chunk = hop / kChunksAHop;
        channel.assign(2, Channel(size));
    }

    // Where the tone of a run rose out of quiet, in frames, at the latest:
    // the end of the chunk after the last one 10 dB below the run's own level, from a hop before its first
    // block to that block's end; -1 where it rose out of none (another tone
    // before it, or the take's start).
    long long rise(const Channel &c, const Run &r) const {
        const std::vector<float> &e = c.chunks();
        const std::size_t body_from = (r.first * hop + size) / chunk, body_to = std::min(e.size(), r.last * hop / chunk);
        std::vector<double> body(e.begin() + static_cast<long>(std::min(body_from, body_to)), e.begin() + static_cast<long>(body_to));
        const double level = median(body);
        if (!(level > 0)) return -1;
        const std::size_t low = r.first * hop >= hop ? (r.first * hop - hop) / chunk : 0;
        for (std::size_t i = std::min(body_from, e.size()); i-- > low;)
            if (e[i] < kQuiet * level) return static_cast<long long>((i + 2) * chunk);
        return -1;
    }

    Found found(const Channel &c, const Run &r, int which) const {
        Found f;
        f.hz = r.hz, f.channel = which;
        f.from = static_cast<long long>(r.first * hop + size);
        const long long risen = rise(c, r);
        if (risen >= 0) f.from = std::max(f.from, risen + std::llround(kSettle * static_cast<double>(rate)));
        f.to = static_cast<long long>(r.last * hop);
        return f;
    }
};

StepSearch::StepSearch(long rate, int channels) : parts_(std::make_unique<Parts>(rate, channels)) {}
StepSearch::~StepSearch() = default;

void StepSearch::add(const float *frames, std::size_t count) {
    Parts &p = *parts_;
    const std::size_t width = static_cast<std::size_t>(p.channels), mask = p.size - 1;
    for (std::size_t i = 0; i < count; ++i) {
        p.channel[0].put(p.at, frames[i * width]);
        p.channel[1].put(p.at, frames[i * width + 1]);
        p.at = (p.at + 1) & mask;
        ++p.filled;
        if (p.filled % static_cast<long long>(p.chunk) == 0) p.channel[0].end_chunk(p.chunk), p.channel[1].end_chunk(p.chunk);
        // Block k holds frames [k hop, k hop + size).
        if (p.filled >= static_cast<long long>(p.size) && (p.filled - static_cast<long long>(p.size)) % static_cast<long long>(p.hop) == 0) {
            p.channel[0].block(p.at, p.rate, p.hop);
            if (p.channel[0].blocks().back().tone) p.channel[1].skip();
            else p.channel[1].block(p.at, p.rate, p.hop);
        }
    }
}

Searched StepSearch::result() const {
    const Parts &p = *parts_;
    Searched s;
    const double bin = static_cast<double>(p.rate) / static_cast<double>(p.size);
    const std::vector<Run> left = runs_of(p.channel[0].blocks(), bin, p.size, p.hop, p.rate);
    for (const Run &r : left) s.steps.push_back(p.found(p.channel[0], r, 0));
    // The right channel's steps where the left holds none of them.
    for (const Run &r : runs_of(p.channel[1].blocks(), bin, p.size, p.hop, p.rate)) {
        bool apart = true;
        for (const Run &l : left) apart = apart && (r.last < l.first || r.first > l.last);
        if (apart) s.steps.push_back(p.found(p.channel[1], r, 1));
    }
    std::sort(s.steps.begin(), s.steps.end(), [](const Found &a, const Found &b) { return a.from < b.from; });
    s.loudest_left = p.channel[0].loudest();
    return s;
}

}  // namespace bode
