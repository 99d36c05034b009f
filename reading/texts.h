// texts.h - the figure's words, as the readings, the sweep's, the tuning's
// and the descriptions say them, for the tool and the page alike: one table
// of Polish and English (texts.cpp), a third language one more column. The
// tool's own texts are in writers/words.h.
#ifndef TEXTS_H
#define TEXTS_H

#include <initializer_list>
#include <string>

namespace texts {

// A pattern with {1}, {2}... filled with the values in order.
std::string filled(const char *pattern, std::initializer_list<std::string> values);

enum class Text {
    // Numbers.
    DecimalMark,
    // Reading a figure.
    Phase,
    Detuned,
    TwoNearest,
    OneChannel,
    SilentLeft,
    SilentRight,
    NoToneLeft,
    NoToneRight,
    NotTogether,
    NoRatio,
    RatioBeyondTen,
    TooShort,
    Unread,
    TooLow,
    OutsideCard,
    // The sweep and its reading.
    SweepFrequencies,
    SweepLowHigh,
    SweepSteps,
    SweepLowForStep,
    SweepApart,
    BodeOneChannel,
    BodeTooFewSteps,
    BodeTooQuiet,
    BodeNotSame,
    BodeOutsideLoop,
    // One signal against a reference tone.
    InTune,
    CentsSharp,
    CentsFlat,
    TurnsEvery,
    ToneHz,
    Vibrato,
    TakeSilent,
    TakeNoTone,
    TakeChord,
    TakeNoRatio,
    // The intervals' names.
    Unison,
    Fifth,
    Fourth,
    MajorThird,
    MinorThird,
    MajorSixth,
    MinorSixth,
    MajorSecond,
    MinorSeventh,
    HarmonicSeventh,
    Octave,
    Octaves,
    OctavesMany,
    // The shape in words.
    Segment,
    Circle,
    EllipseRight,
    EllipseLeft,
    FigureEight,
    Arc,
    Closed,
    OpenArc,
    Once,
    Twice,
    Times,
    OnceEach,
    BothEach,
    Apart,
    Sides,
    LeftSide,
    RightSide,
    TopAndBottom,
    Top,
    Bottom,
    NoCrossing,
    Crosses,
    Description,
    End,  // not a text: the count of them
};

// The text in Polish or English, its values filled in.
std::string text(bool polish, Text t, std::initializer_list<std::string> values = {});

}  // namespace texts

#endif
