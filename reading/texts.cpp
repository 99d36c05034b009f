// texts.cpp - the figure's words: a row a text, a column a language.
#include "reading/texts.h"

#include <cstdlib>

namespace texts {
namespace {

// One text in both languages. The rows are filled by position, and pl and en have the same type,
// so two swapped strings would still compile and show each language's reader the other one's
// words.
struct Row {
    Text id;
    // String literals, so the pointers hold for the whole run. Both columns draw on the same
    // numbered values, but each may place them in its own order, as its grammar needs.
    const char *pl, *en;
};

// Rows are found by id, so their order is free; of two rows with one id the first would win. Some
// limits are written out in the words, not passed in: SweepSteps repeats kFewestSteps and
// kMostSteps, SweepApart kStepsApart and kLeastGapHz, BodeTooFewSteps kLeastStep. A change to one
// of those constants must be made here too, in both columns, with the decimal comma in the Polish
// one. Two ids may share their English and differ in Polish, as Octaves and OctavesMany do, so
// they can't be merged.
const Row kTexts[] = {
    {Text::DecimalMark, ",", "."},
    {Text::Phase, "; faza {1}°", "; phase {1}°"},
    {Text::Detuned, "odstrojenie {1} centa", "detuned {1} cents"},
    {Text::TwoNearest, "{1} jest o {2} centa, a {3} o {4} centa", "{1} is {2} cents away and {3} {4} cents"},
    {Text::OneChannel, "potrzebne dwa kanały: lewy to x, prawy to y", "two channels are needed: the left is x, the right y"},
    {Text::SilentLeft, "lewy kanał milczy", "the left channel is silent"},
    {Text::SilentRight, "prawy kanał milczy", "the right channel is silent"},
    {Text::NoToneLeft, "w lewym kanale nie ma tonu, tylko szum", "the left channel holds no tone, only noise"},
    {Text::NoToneRight, "w prawym kanale nie ma tonu, tylko szum", "the right channel holds no tone, only noise"},
    {Text::NotTogether, "tony lewego i prawego kanału nie brzmią razem", "the left and the right tone never sound together"},
    {Text::NoRatio, "brak stosunku liczb całkowitych: {1}", "no whole-number ratio: {1}"},
    {Text::RatioBeyondTen, "stosunek częstotliwości {1} wykracza poza 10 : 1; {2}",
     "the frequencies' ratio, {1}, is beyond 10 : 1; {2}"},
    {Text::TooShort, "za krótko: potrzeba co najmniej 50 ms i dwóch okresów niższego tonu",
     "too short: at least 50 ms and two periods of the lower tone are needed"},
    {Text::Unread, "nie da się odczytać dźwięku", "the sound cannot be read"},
    {Text::TooLow, "ton poniżej 2 Hz ({1} Hz): odczyt przyjmuje tony od 2 Hz",
     "a tone below 2 Hz ({1} Hz): the reading takes tones from 2 Hz"},
    {Text::OutsideCard, "ton {1} Hz leży poza częstotliwościami pętli karty",
     "the tone, {1} Hz, lies beyond the loopback's frequencies"},
    {Text::SweepFrequencies, "częstotliwości przemiatania muszą leżeć od {1} Hz do {2} Hz",
     "the sweep's frequencies must lie from {1} Hz to {2} Hz"},
    {Text::SweepLowHigh, "dolna częstotliwość przemiatania musi być mniejsza od górnej",
     "the sweep's low frequency must be below its high one"},
    {Text::SweepSteps, "przemiatanie ma od 2 do 200 kroków", "a sweep has 2 to 200 steps"},
    {Text::SweepLowForStep, "krok {1} s mieści za mało okresów tonu poniżej {2} Hz: wydłuż kroki albo zacznij wyżej",
     "a step of {1} s holds too few periods of a tone below {2} Hz: make the steps longer or start higher"},
    {Text::SweepApart, "kroki przemiatania leżą co najmniej 1 % i 2,5 Hz od siebie: między tymi częstotliwościami mieści się ich najwyżej {1}",
     "a sweep's steps lie at least 1 % and 2.5 Hz apart: at most {1} fit between these frequencies"},
    {Text::BodeOneChannel, "potrzebne dwa kanały: lewy przed układem, prawy za nim",
     "two channels are needed: the left before the circuit, the right after it"},
    {Text::BodeTooFewSteps, "za mało kroków: potrzeba co najmniej dwóch tonów po 0,3 s (jeden ton odczytuje --listen)",
     "too few steps: at least two tones of 0.3 s each are needed (--listen reads a single tone)"},
    {Text::BodeTooQuiet, "za mało kroków: lewy kanał jest za cichy, by je znaleźć (najgłośniej {1} dBFS); nagraj głośniej",
     "too few steps: the left channel is too quiet to find them (at its loudest {1} dBFS); record it louder"},
    {Text::BodeNotSame, "kanały nie niosą tej samej częstotliwości: lewy {1} Hz, prawy {2} Hz",
     "the channels do not carry the same frequency: the left {1} Hz, the right {2} Hz"},
    {Text::BodeOutsideLoop, "krok {1} Hz leży poza krokami pętli ({2} – {3} Hz)",
     "the step at {1} Hz lies beyond the loopback's steps ({2} – {3} Hz)"},
    {Text::InTune, "w stroju", "in tune"},
    {Text::CentsSharp, "{1} centa za wysoko", "{1} cents sharp"},
    {Text::CentsFlat, "{1} centa za nisko", "{1} cents flat"},
    {Text::TurnsEvery, "obrót co {1} s", "turns every {1} s"},
    {Text::ToneHz, "ton {1} Hz", "the tone {1} Hz"},
    {Text::Vibrato, "wibrato \u00b1{1} centa", "vibrato \u00b1{1} cents"},
    {Text::TakeSilent, "nagranie milczy", "the take is silent"},
    {Text::TakeNoTone, "w nagraniu nie ma tonu, tylko szum", "the take holds no tone, only noise"},
    {Text::TakeChord, "w nagraniu brzmi kilka tonów naraz, nie jeden głos z alikwotami", "the take holds several tones at once, not one voice and its harmonics"},
    {Text::TakeNoRatio, "ton {1} Hz nie tworzy z {2} Hz stosunku a : b od 1 do 10", "the tone, {1} Hz, makes no ratio a : b of 1 to 10 with {2} Hz"},
    {Text::Unison, "pryma", "unison"},
    {Text::Fifth, "kwinta", "perfect fifth"},
    {Text::Fourth, "kwarta", "perfect fourth"},
    {Text::MajorThird, "tercja wielka", "major third"},
    {Text::MinorThird, "tercja mała", "minor third"},
    {Text::MajorSixth, "seksta wielka", "major sixth"},
    {Text::MinorSixth, "seksta mała", "minor sixth"},
    {Text::MajorSecond, "sekunda wielka", "major second"},
    {Text::MinorSeventh, "septyma mała", "minor seventh"},
    {Text::HarmonicSeventh, "septyma naturalna", "harmonic seventh"},
    {Text::Octave, "oktawa", "octave"},
    {Text::Octaves, "oktawy", "octaves"},
    {Text::OctavesMany, "oktaw", "octaves"},
    {Text::Segment, "Odcinek", "A segment"},
    {Text::Circle, "Okrąg", "A circle"},
    {Text::EllipseRight, "Elipsa pochylona w prawo", "An ellipse leaning to the right"},
    {Text::EllipseLeft, "Elipsa pochylona w lewo", "An ellipse leaning to the left"},
    {Text::FigureEight, "Ósemka", "A figure-eight"},
    {Text::Arc, "Łuk", "An arc"},
    {Text::Closed, "Krzywa zamknięta", "A closed curve"},
    {Text::OpenArc, "Łuk otwarty", "An open arc"},
    {Text::Once, "1 raz", "once"},
    {Text::Twice, "2 razy", "twice"},
    {Text::Times, "{1} razy", "{1} times"},
    {Text::OnceEach, "1 razie", "once"},  // after "po" / before "each"
    {Text::BothEach, "{1} po {2}", "{1} {2} each"},
    {Text::Apart, "{1} {2}, {3} {4}", "{1} {2}, {3} {4}"},
    {Text::Sides, "boków", "the sides"},
    {Text::LeftSide, "lewego boku", "the left side"},
    {Text::RightSide, "prawego", "the right side"},
    {Text::TopAndBottom, "góry i dołu", "the top and bottom"},
    {Text::Top, "góry", "the top"},
    {Text::Bottom, "dołu", "the bottom"},
    {Text::NoCrossing, "nie przecina się", "does not cross itself"},
    {Text::Crosses, "przecina się {1}", "crosses itself {1}"},
    {Text::Description, "{1}: dotyka {2}, {3}, {4}; {5}.", "{1}: it touches {2} and {3}, and {4}; {5}."},
};

}  // namespace

// Copies pattern in one pass, putting the first value in place of {1}, the second of {2}, up to
// {9}. With the one value "29", "at most {1} fit" becomes "at most 29 fit". A value's own braces
// are not looked at again, since only the pattern is scanned.
std::string filled(const char *pattern, std::initializer_list<std::string> values) {
    std::string s;
    for (const char *c = pattern; *c; ++c) {
        // The tests stop at the first that fails, so a brace near the pattern's end never leads to
        // a read past its closing zero. '1' gives index 0 and '9' gives 8; {0} and {10} are no
        // placeholders. Anything else gets values.size(), an index no value has, which means a
        // plain character.
        const std::size_t n = c[0] == '{' && c[1] >= '1' && c[1] <= '9' && c[2] == '}' ? static_cast<std::size_t>(c[1] - '1')
                                                                                          : values.size();
        // Also false for a placeholder with no value to fill it: {3} with two values has n = 2,
        // and is copied as it stands.
        if (n < values.size()) {
            // An initializer_list has no subscript of its own, so the index goes through its begin
            // pointer; the test above keeps it in range.
            s += values.begin()[n];
            // Two here and one from the loop pass the placeholder's three characters.
            c += 2;
        } else {
            // Byte by byte, which keeps UTF-8 letters whole: none of their bytes can equal a
            // brace.
            s += *c;
        }
    }
    return s;
}

// Looks the row up by id and fills the chosen language's pattern. The string returned is the
// caller's own and doesn't depend on values afterwards. Without values, a pattern's placeholders
// would stay in the result.
std::string text(bool polish, Text t, std::initializer_list<std::string> values) {
    for (const Row &r : kTexts)
        if (r.id == t) return filled(polish ? r.pl : r.en, values);
    // Reached only when no row has the id, which the compiler doesn't check: a new Text without
    // its row stops the program when it is first asked for.
    std::abort();  // every text has its row: the tests say each one
}

}  // namespace texts
