// bode.cpp - a take of a stepped sine read step by step, and a loopback's card.
#include "reading/bode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "reading/numbers.h"
#include "reading/step_measure.h"
#include "reading/texts.h"
#include "reading/tone_frames.h"

namespace bode {

namespace {

constexpr double kWeakDegrees = 5;  // an angle's interval wider than this: y lost in noise
constexpr double kMostSnr = 120;
constexpr double kQuietLeft = 0.01; // too few steps, the left never louder than this (-40 dBFS): too quiet
constexpr double kBestDb = 3;       // the pass band: steps within this of the best S/N
constexpr double kLouderDb = 20;    // y this much louder than x: the leads may be swapped
constexpr double kLoopDegrees = 2, kLoopDb = 0.5;  // a loopback's steps from one delay and one gain, at most

Step step_of(const Measured &m, const Found &f, long rate) {
    Step s;
    s.hz = m.hz, s.snr_db = m.snr_db;
    s.start = static_cast<double>(f.from) / static_cast<double>(rate);
    s.seconds = static_cast<double>(f.to - f.from) / static_cast<double>(rate);
    const double t = tones::t975(std::max(1, m.frames - 1)), mag = std::abs(m.h), spread = t * m.h_sd;
    s.gain_db = mag > 0 ? 20 * std::log10(mag) : -kMostSnr;
    s.gain_pm_db = mag > 0 ? 20 * std::log10(1 + spread / mag) : kMostSnr;
    s.angle = mag > 0 ? std::arg(m.h) * 180 / kPi : 0;
    s.angle_pm = mag > spread ? std::asin(spread / mag) * 180 / kPi : 180;
    s.x_lost = f.channel == 1;
    s.y_silent = m.right_rms < kSilent;
    s.weak = s.angle_pm > kWeakDegrees || !s.shown();
    return s;
}

// a turned by whole turns to lie nearest to.
double nearest(double a, double to) { return a + 360 * std::round((to - a) / 360); }

// The angles unwrapped over the steps measured well, by frequency: from the
// lowest of those within kBestDb of the best S/N (the pass band, where a
// circuit's angle is at home), it within -180 to 180, each next one up and
// down by the smallest change. A weak step's angle is put nearest the line
// between its well-measured neighbours, and moves none of them.
void unwrap(std::vector<Step> &steps) {
    std::vector<Step *> by;
    for (Step &s : steps) by.push_back(&s);
    std::stable_sort(by.begin(), by.end(), [](const Step *p, const Step *q) { return p->hz < q->hz; });
    std::vector<std::size_t> good;
    double best = -1e300;
    for (std::size_t i = 0; i < by.size(); ++i)
        if (!by[i]->weak) good.push_back(i), best = std::max(best, by[i]->snr_db);
    for (Step *s : by) s->angle = nearest(s->angle, 0);
    if (good.empty()) return;
    std::size_t anchor = 0;
    while (by[good[anchor]]->snr_db < best - kBestDb) ++anchor;
    for (std::size_t k = anchor + 1; k < good.size(); ++k) by[good[k]]->angle = nearest(by[good[k]]->angle, by[good[k - 1]]->angle);
    for (std::size_t k = anchor; k-- > 0;) by[good[k]]->angle = nearest(by[good[k]]->angle, by[good[k + 1]]->angle);
    std::size_t below = 0;  // the good neighbours of a weak step: good[below - 1] and good[below]
    for (std::size_t i = 0; i < by.size(); ++i) {
        while (below < good.size() && good[below] < i) ++below;
        if (!by[i]->weak) continue;
        const Step *lo = below > 0 ? by[good[below - 1]] : nullptr, *hi = below < good.size() ? by[good[below]] : nullptr;
        double line = lo ? lo->angle : hi->angle;
        if (lo && hi && hi->hz > lo->hz)
            line = lo->angle + (hi->angle - lo->angle) * std::log(by[i]->hz / lo->hz) / std::log(hi->hz / lo->hz);
        by[i]->angle = nearest(by[i]->angle, line);
    }
}

// One delay and one gain through the steps that are not weak, each
// weighted by its interval: the angle's line through the origin.
Skew skew_of(const std::vector<Step> &steps, long rate) {
    Skew k;
    double sxx = 0, sxy = 0, sw = 0, sg = 0;
    int count = 0;
    for (const Step &s : steps) {
        if (s.weak) continue;
        const double w = 1 / std::pow(std::max(s.angle_pm, 1e-3), 2), x = 2 * kPi * s.hz, y = s.angle * kPi / 180;
        sxx += w * x * x, sxy += w * x * y;
        const double wg = 1 / std::pow(std::max(s.gain_pm_db, 1e-4), 2);
        sw += wg, sg += wg * s.gain_db;
        ++count;
    }
    if (count < 2 || sxx <= 0) return k;
    k.delay_s = -sxy / sxx;
    k.delay_samples = k.delay_s * static_cast<double>(rate);
    k.gain_db = sg / sw;
    k.known = true;
    // A loopback's steps lie on that line and that gain; a circuit's do not.
    k.linear = true;
    for (const Step &s : steps)
        if (!s.weak && (std::fabs(s.angle + 360 * s.hz * k.delay_s) > kLoopDegrees || std::fabs(s.gain_db - k.gain_db) > kLoopDb))
            k.linear = false;
    return k;
}

// The second play: each step measured as its stretch passes, one at a time
// (the stretches do not overlap), and kept as a Step.
bool measured(long rate, int channels, const Take &take, const std::vector<Found> &found, Bode &b) {
    std::size_t next = 0;
    long long at = 0;
    std::unique_ptr<StepMeasure> m;
    const std::size_t width = static_cast<std::size_t>(channels);
    return take([&](const float *frames, std::size_t count) {
        const long long end = at + static_cast<long long>(count);
        while (next < found.size() && found[next].from < end) {
            const Found &f = found[next];
            if (!m) m = std::make_unique<StepMeasure>(rate, f.hz, f.to - f.from, f.channel);
            const long long from = std::max(at, f.from), to = std::min(end, f.to);
            if (to > from) m->add(frames + static_cast<std::size_t>(from - at) * width, static_cast<std::size_t>(to - from), width);
            if (to < f.to) break;
            const Measured r = m->result();
            m.reset();
            if (r.other_hz > 0 && f.channel == 0 && !(b.right_hz > 0)) b.left_hz = r.hz, b.right_hz = r.other_hz;
            b.steps.push_back(step_of(r, f, rate));
            ++next;
        }
        at = end;
    });
}

}  // namespace

Bode read(long rate, int channels, const Take &take) {
    Bode b;
    b.rate = rate;
    if (channels < 2) {
        b.why = NoBode::OneChannel;
        return b;
    }
    StepSearch search(rate, channels);
    if (!take([&search](const float *frames, std::size_t count) { search.add(frames, count); })) {
        b.why = NoBode::Unread;
        return b;
    }
    const Searched found = search.result();
    b.loudest_left = found.loudest_left;
    if (!measured(rate, channels, take, found.steps, b)) {
        b.why = NoBode::Unread;
        return b;
    }
    if (b.right_hz > 0) {
        b.why = NoBode::NotSameFrequency;
        return b;
    }
    if (b.steps.size() < static_cast<std::size_t>(kFewestSteps)) {
        b.why = b.loudest_left < kQuietLeft ? NoBode::TooQuiet : NoBode::TooFewSteps;
        return b;
    }
    if (std::all_of(b.steps.begin(), b.steps.end(), [](const Step &s) { return s.y_silent; })) {
        b.why = NoBode::SilentRight;
        return b;
    }
    unwrap(b.steps);
    b.skew = skew_of(b.steps, rate);
    return b;
}

Bode read(const float *frames, std::size_t count, long rate, int channels) {
    return read(rate, channels, [=](const Block &block) {
        const std::size_t step = 4096, width = static_cast<std::size_t>(std::max(channels, 1));
        for (std::size_t i = 0; i < count; i += step) block(frames + i * width, std::min(step, count - i));
        return true;
    });
}

namespace {

// The loopback's steps by frequency (those it measured), and where hz falls
// among them: the step below and the share of the way to the next, in log frequency.
struct Place {
    std::vector<const Step *> by;
    std::size_t below = 0;
    double share = 0;
};

bool place_in(const Bode &loop, double hz, Place &p) {
    p.by.clear();
    for (const Step &s : loop.steps)
        if (s.shown()) p.by.push_back(&s);
    std::sort(p.by.begin(), p.by.end(), [](const Step *x, const Step *y) { return x->hz < y->hz; });
    if (p.by.size() < 2) return false;
    const double slack = 1e-3;  // a step played at the loopback's own frequency, read a little apart
    if (hz < p.by.front()->hz * (1 - slack) || hz > p.by.back()->hz * (1 + slack)) return false;
    std::size_t k = 0;
    while (k + 2 < p.by.size() && hz > p.by[k + 1]->hz) ++k;
    p.below = k;
    p.share = std::clamp(std::log(hz / p.by[k]->hz) / std::log(p.by[k + 1]->hz / p.by[k]->hz), 0.0, 1.0);
    return true;
}

double between(const Place &p, double Step::*field) {
    return (1 - p.share) * p.by[p.below]->*field + p.share * p.by[p.below + 1]->*field;
}

}  // namespace

bool response_at(const Bode &loop, double hz, std::complex<double> *h) {
    Place p;
    if (!place_in(loop, hz, p)) return false;
    *h = std::polar(std::pow(10.0, between(p, &Step::gain_db) / 20), between(p, &Step::angle) * kPi / 180);
    return true;
}

Bode corrected(const Bode &take, const Bode &loop) {
    Bode out = take;
    Place p;
    for (Step &s : out.steps) {
        if (!place_in(loop, s.hz, p)) {
            out.why = NoBode::OutsideLoopback;
            out.left_hz = s.hz;
            out.loop_low = p.by.empty() ? 0 : p.by.front()->hz, out.loop_high = p.by.empty() ? 0 : p.by.back()->hz;
            out.steps.clear();
            return out;
        }
        s.gain_db -= between(p, &Step::gain_db);
        s.angle -= between(p, &Step::angle);
        s.gain_pm_db = std::hypot(s.gain_pm_db, between(p, &Step::gain_pm_db));
        s.angle_pm = std::hypot(s.angle_pm, between(p, &Step::angle_pm));
        s.weak = s.weak || s.angle_pm > kWeakDegrees;
    }
    unwrap(out.steps);
    out.skew = skew_of(out.steps, out.rate);
    return out;
}

Card card_of(const Bode &loop) {
    Card c;
    c.at = [loop](double hz, std::complex<double> *h) { return response_at(loop, hz, h); };
    c.delay_s = loop.skew.delay_s, c.gain_db = loop.skew.gain_db;
    return c;
}

Leads leads_of(const Bode &b) {
    int shown = 0, louder = 0;
    for (const Step &s : b.steps) {
        if (s.x_lost && !s.y_silent) return Leads::XLost;
        if (!s.shown()) continue;
        ++shown;
        louder += s.gain_db > kLouderDb;
    }
    return shown > 0 && 2 * louder > shown ? Leads::YLouder : Leads::Fine;
}

std::string no_bode_text(const Bode &b, bool polish) {
    switch (b.why) {
        case NoBode::None: return "";
        case NoBode::OneChannel:
            return texts::text(polish, texts::Text::BodeOneChannel);
        case NoBode::TooFewSteps:
            return texts::text(polish, texts::Text::BodeTooFewSteps);
        case NoBode::TooQuiet: {
            const double dbfs = b.loudest_left > 0 ? 20 * std::log10(b.loudest_left) : -kMostSnr;
            return texts::text(polish, texts::Text::BodeTooQuiet, {numbers::decimal(std::max(dbfs, -kMostSnr), 1, polish)});
        }
        case NoBode::SilentRight: return texts::text(polish, texts::Text::SilentRight);
        case NoBode::NotSameFrequency:
            return texts::text(polish, texts::Text::BodeNotSame, {numbers::decimal(b.left_hz, 1, polish), numbers::decimal(b.right_hz, 1, polish)});
        case NoBode::OutsideLoopback:
            return texts::text(polish, texts::Text::BodeOutsideLoop,
                               {numbers::decimal(b.left_hz, 1, polish), numbers::decimal(b.loop_low, 1, polish), numbers::decimal(b.loop_high, 1, polish)});
        case NoBode::Unread: return texts::text(polish, texts::Text::Unread);
    }
    return "";
}

}  // namespace bode
