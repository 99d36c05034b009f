// sweep_tone.cpp - the sweep's samples and its bounds.
#include "reading/sweep_tone.h"

#include <cmath>

#include "reading/numbers.h"
#include "reading/pi.h"
#include "reading/texts.h"

namespace bode {

namespace {

// A step is read over what is left of it after its first search block, its
// settling and its last block: about this much less than its length.
constexpr double kStepLoss = 0.2;
constexpr double kLeastPeriods = 8;  // the lowest tone holds this many periods in what is read of a step

long long step_start(const Sweep &s, int k) {
    return std::llround(static_cast<double>(k) * s.step_seconds * static_cast<double>(s.rate));
}

}  // namespace

std::string sweep_bounds_error(const Sweep &s, bool polish) {
    const double top = kHighestShare * static_cast<double>(s.rate);
    if (!(s.low_hz >= kLowestHz && std::isfinite(s.low_hz)) || !(s.high_hz <= top))
        return texts::text(polish, texts::Text::SweepFrequencies, {numbers::decimal(kLowestHz, 1, polish), numbers::decimal(top, 1, polish)});
    if (!(s.low_hz < s.high_hz))
        return texts::text(polish, texts::Text::SweepLowHigh);
    if (s.steps < kFewestSteps || s.steps > kMostSteps)
        return texts::text(polish, texts::Text::SweepSteps);
    const double lowest = kLeastPeriods / (s.step_seconds - kStepLoss);
    if (s.low_hz < lowest * (1 - 1e-9))
        return texts::text(polish, texts::Text::SweepLowForStep, {numbers::decimal(s.step_seconds, 1, polish), numbers::decimal(lowest, 1, polish)});
    // The closest steps are the lowest two: at least kStepsApart and kLeastGapHz apart.
    const double ratio = std::max(1 + kStepsApart, 1 + kLeastGapHz / s.low_hz);
    const int most = 1 + static_cast<int>(std::floor(std::log(s.high_hz / s.low_hz) / std::log(ratio) + 1e-9));
    if (s.steps > most)
        return texts::text(polish, texts::Text::SweepApart, {std::to_string(std::max(most, 1))});
    return "";
}

double step_hz(const Sweep &s, int k) {
    return s.low_hz * std::pow(s.high_hz / s.low_hz, static_cast<double>(k) / (s.steps - 1));
}

long long sweep_frames(const Sweep &s) { return step_start(s, s.steps); }

std::size_t SweepTone::next(float *frames, std::size_t count) {
    std::size_t given = 0;
    while (given < count && step_ < sweep_.steps) {
        if (step_end_ < 0) {
            omega_ = 2 * kPi * step_hz(sweep_, step_) / static_cast<double>(sweep_.rate);
            step_end_ = step_start(sweep_, step_ + 1);
            in_step_ = 0;
        }
        const float x = static_cast<float>(0.5 * std::sin(start_phase_ + omega_ * static_cast<double>(in_step_)));
        frames[2 * given] = frames[2 * given + 1] = x;
        ++given, ++at_, ++in_step_;
        if (at_ == step_end_) {  // the next tone starts where this one's phase stands
            start_phase_ = std::fmod(start_phase_ + omega_ * static_cast<double>(in_step_), 2 * kPi);
            ++step_, step_end_ = -1;
        }
    }
    return given;
}

}  // namespace bode
