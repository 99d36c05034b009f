// viewer.cpp - reaching a state through the viewer's own keys.
#include "viewer/viewer.h"

#include <initializer_list>

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A zero or negative count adds nothing, so of two calls with opposite differences at most one
// adds keys.
void repeat(std::vector<unsigned char> &codes, int times, std::initializer_list<unsigned char> key) {
    for (int i = 0; i < times; ++i) codes.insert(codes.end(), key);
}

}  // namespace

State current_state() { return State{a, b, fi_st}; }

State clamped(State s) {
    return State{clamp(s.a, kLowest.a, kHighest.a), clamp(s.b, kLowest.b, kHighest.b),
                 clamp(s.fi_st, kLowest.fi_st, kHighest.fi_st)};
}

std::vector<unsigned char> keys_reaching(State to, State from) {
    // Both ends are clamped before subtracting, so a request for a = 50 from 5 gives five presses,
    // to 10.
    to = clamped(to);
    from = clamped(from);
    std::vector<unsigned char> codes;
    // From a = 5 to 3 this adds two pairs; the key loop ignores the 0 and acts on the 72.
    repeat(codes, from.a - to.a, {0, 72});          // up: a - 1
    repeat(codes, to.a - from.a, {0, 80});          // down: a + 1
    repeat(codes, from.b - to.b, {0, 75});          // left: b - 1
    repeat(codes, to.b - from.b, {0, 77});          // right: b + 1
    repeat(codes, to.fi_st - from.fi_st, {'a'});    // phase + 1
    repeat(codes, from.fi_st - to.fi_st, {'z'});    // phase - 1
    return codes;
}

void restart() {
    a = kStart.a;
    b = kStart.b;
    fi_st = kStart.fi_st;
    fi = 0.0;
}
