// listen.h - a figure read from two real signals: the inverse of the sample
// function. Left is x, right is y; from the two tones it reads the ratio of
// their frequencies as a : b (coprime, each 1 to 10), the phase that the
// program's curve needs to draw the heard curve, and how far the pair is
// from exact (the detune in cents, and the time the figure takes to turn
// back to the same shape).
//
// It assumes no base frequency. Each channel's tone is found by an FFT of
// its first samples (Eigen's, which builds natively and with Emscripten),
// then measured over the whole signal by the phase of Hann-windowed frames
// at that frequency: the phase's line across the frames gives the exact
// frequency and the phase at the first sample. The samples come in blocks
// and memory does not grow with their number. Pure: no I/O.
#ifndef LISTEN_H
#define LISTEN_H

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

enum class NoReading { None, OneChannel, SilentLeft, SilentRight, NoToneLeft, NoToneRight, RatioBeyondTen, TooShort };

struct Reading {
    NoReading why = NoReading::None;  // None: a reading
    int a = 0, b = 0, fi_st = 0;      // the state that draws the heard curve
    double left_hz = 0, right_hz = 0;
    double phi = 0;           // the phase as measured, in degrees, before it is chosen among equals and rounded
    double cents = 0;         // the left tone's distance from exactly a/b of the right
    double turn_seconds = 0;  // 1 / |b f_left - a f_right|, the time of one turn; 0 when exact
    bool ok() const { return why == NoReading::None; }
    bool detuned() const { return ok() && (cents >= 0.1 || cents <= -0.1); }
};

// Why there is no reading, in words (Polish, or English).
std::string no_reading_text(const Reading &r, bool polish);

// The reading as the snapshot tool prints it and the page shows it:
// "a = 3, b = 2, fi_st = 37; 3:2 kwinta; odstrojenie +5,0 centa; obrót co 0,40 s".
// In English (polish false): "...; 3:2 perfect fifth; detuned +5.0 cents;
// turns every 0.40 s".
std::string reading_text(const Reading &r, bool polish = true);

class Listener {
public:
    Listener(long rate, int channels);
    // Interleaved frames, channels samples each (left and right first).
    void add(const float *frames, std::size_t count);
    // The reading of everything so far: its phase at the first sample, or
    // with newest at the last one (live input).
    Reading read(bool newest = false);

private:
    struct Tone {  // one channel's tone
        double hz = 0, omega = 0;              // the first estimate, and it in radians a sample
        double mean = 0, energy = 0;           // of the first samples
        std::complex<double> turn{1, 0}, at{1, 0};  // e^{-i omega}, and e^{-i omega n}
        std::complex<double> frame[2];         // the two frames under way
        double frame_energy[2] = {0, 0};
        double last = 0;                       // the phase of the last frame, unwrapped
        // The phase's line over the frames: sums over (centre, phase).
        double count = 0, sc = 0, scc = 0, sp = 0, scp = 0;
        double tone = 0, total = 0;            // the frames' energy at the tone, and in all
    };
    void start();                       // the first estimate from the first samples
    void measure(const float *frames, std::size_t count);

    long rate_;
    int channels_;
    std::vector<float> first_;          // the first samples, interleaved left, right
    std::size_t first_frames_ = 0, first_size_ = 0;
    bool started_ = false;
    long long n_ = 0;                   // frames measured
    long long total_ = 0;               // frames added
    int length_ = 0, hop_ = 0;          // frame and its hop, in samples
    std::vector<double> window_;
    Tone tone_[2];
};

#endif
