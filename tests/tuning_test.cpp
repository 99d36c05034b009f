// tuning_test.cpp - one signal read against a reference tone, from takes
// that FFmpeg's and sox's generators make (not ours): a voice with
// harmonics, vibrato, noise and silence at its edges, a sawtooth, a
// decaying tuning fork, and what is refused: a chord, noise, silence, a tone
// no ratio names; and the references a user names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "child.h"
#include "reading/tuning.h"

namespace {

constexpr long kRate = 48000;

// A generator's output as mono float samples at 48 kHz.
std::vector<float> made(const std::vector<std::string> &argv) {
    Folder dir;
    const std::string raw = dir.path + "/take.raw";
    std::vector<std::string> a = argv;
    for (std::string &s : a)
        if (s == "OUT") s = raw;
    const Result r = run(a);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string bytes = read_file(raw);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// FFmpeg's expression as a take: silence, the tone for seconds with noise under it, silence.
std::vector<float> ffmpeg_take(const std::string &expression, double seconds, double noise = 0.003) {
    return made({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                 "aevalsrc=" + expression + ":s=48000:d=" + std::to_string(seconds), "-f", "lavfi", "-i",
                 "anoisesrc=a=" + std::to_string(noise) + ":c=pink:s=3:r=48000:d=" + std::to_string(seconds + 1), "-filter_complex",
                 "[0]adelay=400,apad=pad_dur=0.6[t];[t][1]amix=inputs=2:normalize=0:duration=shortest", "-f", "f32le", "-ac", "1",
                 "OUT"});
}

tuning::Tuning read(const std::vector<float> &take, double reference) {
    return tuning::read(kRate, 1, 0, [&](const Block &block) {
        for (std::size_t i = 0; i < take.size(); i += 4096) block(take.data() + i, std::min<std::size_t>(4096, take.size() - i));
        return true;
    }, reference);
}

// A voice's three harmonics, each at its multiple of the fundamental's
// phase, with a vibrato of +-30 cents at 5.5 Hz about hz; its second the
// loudest where asked, as a sung vowel's often is.
std::string voice(double hz, bool second_loudest = false) {
    const double depth = hz * (std::pow(2.0, 30.0 / 1200) - 1) / 5.5;  // the phase's swing, radians
    const std::string phase = "(2*PI*" + std::to_string(hz) + "*t-" + std::to_string(depth) + "*cos(2*PI*5.5*t))";
    return std::string("'") + (second_loudest ? "0.1" : "0.3") + "*sin(" + phase + ")+" + (second_loudest ? "0.3" : "0.2") +
           "*sin(2*" + phase + ")+0.1*sin(3*" + phase + ")'";
}

TEST(Tuning, AVoiceAnInstrumentAndAForkAgainstTheirReference) {
    // A fifth above A3, 8 cents sharp.
    const double a3 = 220, sharp = 330 * std::pow(2.0, 8.0 / 1200);
    const tuning::Tuning v = read(ffmpeg_take(voice(sharp), 3), a3);
    ASSERT_TRUE(v.ok()) << tuning::no_tuning_text(v, false);
    EXPECT_EQ(v.a, 3);
    EXPECT_EQ(v.b, 2);
    EXPECT_NEAR(v.cents, 8, 0.2);
    EXPECT_NEAR(v.vibrato_cents, 30, 3);
    const std::string said = tuning::tuning_text(v, true);
    EXPECT_EQ(said.rfind("3:2 kwinta; 8,", 0), 0u) << said;
    EXPECT_NE(said.find(" centa za wysoko; obrót co "), std::string::npos) << said;
    EXPECT_NE(said.find("; ton 331,5 Hz; wibrato \u00b1"), std::string::npos) << said;
    // The same a little flat, its second harmonic the loudest, in English.
    const tuning::Tuning flat = read(ffmpeg_take(voice(330 * std::pow(2.0, -12.0 / 1200), true), 3), a3);
    ASSERT_TRUE(flat.ok());
    EXPECT_NEAR(flat.cents, -12, 0.2);
    EXPECT_NE(tuning::tuning_text(flat, false).find("3:2 perfect fifth; 12.0 cents flat; turns every "), std::string::npos)
        << tuning::tuning_text(flat, false);
    // A sawtooth (sox's) a major third above C4, in tune: 5:4.
    double c4 = 0;
    ASSERT_TRUE(tuning::reference_hz("C4", &c4));
    const std::vector<float> saw = made({"/usr/bin/sox", "-n", "-r", "48000", "-c", "1", "-b", "32", "-e", "floating-point", "-t", "raw",
                                         "OUT", "synth", "2", "sawtooth", std::to_string(c4 * 5 / 4), "vol", "0.5", "pad", "0.3", "0.3"});
    const tuning::Tuning s = read(saw, c4);
    ASSERT_TRUE(s.ok()) << tuning::no_tuning_text(s, false);
    EXPECT_EQ(s.a, 5);
    EXPECT_EQ(s.b, 4);
    EXPECT_NEAR(s.cents, 0, 0.2);
    EXPECT_EQ(s.vibrato_cents, 0);
    // A tuning fork at 440 Hz, struck and dying away, against A4.
    const tuning::Tuning fork = read(ffmpeg_take("'0.8*exp(-1.2*t)*sin(2*PI*440*t)'", 4, 0.001), 440);
    ASSERT_TRUE(fork.ok()) << tuning::no_tuning_text(fork, false);
    EXPECT_EQ(fork.a, 1);
    EXPECT_EQ(fork.b, 1);
    EXPECT_NEAR(fork.cents, 0, 0.2);
    EXPECT_EQ(tuning::tuning_text(fork, false), "1:1 unison; in tune; the tone 440.0 Hz");
}

TEST(Tuning, WhatIsRefused) {
    const struct {
        std::vector<float> take;
        double reference;
        tuning::NoTuning why;
        const char *says;
    } cases[] = {
        {ffmpeg_take("'0.3*sin(2*PI*261.63*t)+0.3*sin(2*PI*329.63*t)+0.3*sin(2*PI*392*t)'", 2), 220, tuning::NoTuning::Chord,
         "the take holds several tones at once, not one voice and its harmonics"},
        {ffmpeg_take("0", 2, 0.3), 220, tuning::NoTuning::NoTone, "the take holds no tone, only noise"},
        {std::vector<float>(kRate, 0.0f), 220, tuning::NoTuning::Silent, "the take is silent"},
        {ffmpeg_take("'0.5*sin(2*PI*2345.6*t)'", 2), 100, tuning::NoTuning::NoRatio,
         "the tone, 2345.6 Hz, makes no ratio a : b of 1 to 10 with 100.0 Hz"},
    };
    for (const auto &c : cases) {
        const tuning::Tuning t = read(c.take, c.reference);
        EXPECT_EQ(t.why, c.why) << c.says;
        EXPECT_EQ(tuning::no_tuning_text(t, false), c.says);
    }
}

TEST(Tuning, TheReferenceByFrequencyOrNote) {
    const struct {
        const char *text;
        double hz;  // 0: refused
    } cases[] = {{"A4", 440},      {"A3", 220},   {"C4", 261.6255653}, {"C#4", 277.1826310}, {"Bb2", 116.5409404},
                 {"261.63", 261.63}, {"C6", 1046.502261}, {"C0", 0}, {"H4", 0}, {"A", 0}, {"A10", 0},
                 {"19.9", 0},      {"20001", 0},  {"", 0},             {"220Hz", 0}};
    for (const auto &c : cases) {
        double hz = 0;
        EXPECT_EQ(tuning::reference_hz(c.text, &hz), c.hz > 0) << c.text;
        if (c.hz > 0) {
            EXPECT_NEAR(hz, c.hz, 1e-6) << c.text;
        }
    }
}

}  // namespace
