// words.cpp - the snapshot tool's texts: a row a text, a column a language.
#include "writers/words.h"

#include <cstdlib>

#include "reading/texts.h"

namespace snapshot {
namespace {

// One text in both languages. The rows of the table below are filled in by position, key first,
// then Polish, then English, and the compiler cannot tell the two strings apart: swapped, they
// still build and each language prints the other's words. A row with its English left out builds
// as well, and its en is then a null pointer. A text added or changed is therefore checked by
// reading both columns.
struct Row {
    // The key that say_in compares. A row is found by this value and not by its place in the
    // table, so the enum and the table need not keep the same order, and a new entry can go beside
    // the rows it belongs with.
    Say id;
    // Both point at string literals, which last as long as the program, so a Row owns nothing and
    // frees nothing. {1}, {2} and so on mark where the caller's values go, counted from 1 in the
    // order of its list. Both columns must give a number the same meaning, since one list serves
    // either language, but the words around it may differ: for InputError the Polish sets the
    // system's reason in brackets after words of its own, and the English is the reason alone.
    const char *pl, *en;
};

// Some rows are whole messages and some are pieces joined to others: Or and And carry a space at
// each end, and LostInNoise begins with its semicolon, so trimming them would run words together.
// Limits are typed into the texts and do not follow the constants: RateBeyond says 1000 to 768000
// as kLeastReadRate and kMostReadRate do, and OutOfRange says 1000 as kMostSample does, so a
// changed constant needs both columns changed. Help is a raw string: its line breaks and spaces
// print as typed, and a closing bracket followed at once by a double quote would end it.
const Row kWords[] = {
    {Say::Help, R"(użycie: lissajous-snapshot [--from A,B,P] [-a N] [-b N] [-p STOPNIE] [--icon] [--scale N]
                           [--paper] [-o PLIK]
        lissajous-snapshot --keys [--from A,B,P] [--icon] [--scale N] [--paper] [-o PLIK] < KODY
        lissajous-snapshot --animate [--delay MS] [--from A,B,P] [--icon] [--scale N] [--paper]
                           [--keys | -a N -b N -p STOPNIE] [-o PLIK]
        lissajous-snapshot [--animate | --keys] [--delay MS] [-a N -b N -p STOPNIE] [--rate HZ]
                           [--seconds S] [--float] -o PLIK.wav
        lissajous-snapshot [-a N -b N -p STOPNIE] [--paper] --a4 -o PLIK.svg|.pdf
        lissajous-snapshot --listen DŹWIĘK [-o PLIK]
        lissajous-snapshot --plate [--ratios A:B,...] [--phases STOPNIE,...] [--paper]
                           [--scale N] [--a4] [--quiz [--seed N]] -o PLIK.png|.svg|.pdf
        lissajous-snapshot --sweep DÓŁ:GÓRA:KROKI [--seconds S] [-o PLIK.wav|.flac]
        lissajous-snapshot --bode NAGRANIE [--loopback PĘTLA]
                           [-o PLIK.csv|.png|.svg|.pdf [--paper]]
        lissajous-snapshot --listen DŹWIĘK --loopback PĘTLA [-o PLIK.csv]

Zapisuje klatkę, którą pokazuje program lissajous, jako PNG (albo SVG lub
PDF) do PLIKU lub na standardowe wyjście (nie na terminal); albo figurę jako
dźwięk stereo: lewy kanał to x, prawy y. Każde wywołanie przyjmuje --lang.
  -a N                 mnożnik x, od 1 do 10 (domyślnie 5)
  -b N                 mnożnik y, od 1 do 10 (domyślnie 8)
  -p, --phase=STOPNIE  faza, od 0 do 360 (domyślnie 0)
  -o, --output=PLIK    zapis do PLIKU zamiast na standardowe wyjście (- to
                       standardowe wyjście); plik zostaje zastąpiony dopiero
                       wtedy, gdy jest kompletny
      --icon           tylko kwadrat 321x321 wokół krzywej
      --scale=N        każdy piksel jako blok N x N, od 1 do 16 (domyślnie 1);
                       nie dla SVG ani PDF, które są ostre w każdym rozmiarze
      --paper          do druku: białe tło, krzywa i napisy czarne, osie
                       szare, a ich podziałka jako białe przerwy
      --from=A,B,P     start od a, b i fazy, osiągniętych po cichu; -a, -b
                       i -p domyślnie przyjmują wtedy te wartości
      --keys           odtwarza kody klawiszy ze standardowego wejścia (po
                       jednym bajcie) i zapisuje ostatnią narysowaną klatkę
                       (na końcu wejścia lub po Escape); GIF lub WAV dostaje
                       każdą klatkę
      --animate        zapisuje każdą narysowaną klatkę, po kolei, jako jeden
                       zapętlony GIF (albo film z dźwiękiem, albo WAV)
      --delay=MS       jak długo każda klatka jest widoczna lub brzmi, od 20
                       do 655350 ms (domyślnie 40); z --animate albo z --keys
                       do GIF-a, WAV-a lub filmu
      --format=NAZWA   {1}; inaczej decyduje rozszerzenie
                       PLIKU ({2}), a nazwa
                       bez rozszerzenia to PNG (GIF z --animate)
                       (.mp4: H.264 i AAC; .webm: VP9 i Opus; .mkv:
                       bezstratne FFV1 i FLAC; film wymaga --animate lub --keys)
      --rate=HZ        WAV: próbek na sekundę, od 8000 do 192000 (domyślnie
                       48000)
      --seconds=S      WAV stanu: jego długość, najwyżej 600 (domyślnie 1),
                       zaokrąglona w górę do pełnych okresów figury
      --float          WAV: próbki 32-bitowe zmiennoprzecinkowe zamiast
                       16-bitowych
      --describe       wypisuje kształt stanu słowami (rodzaj krzywej, jak
                       dotyka ramki i przecina samą siebie, interwał)
      --lang=JĘZYK     pl lub en: język wszystkiego, co narzędzie wypisuje,
                       i tekstów w jego plikach (domyślnie pierwsza
                       ustawiona z LC_ALL, LC_MESSAGES i LANG: polski dla
                       pl..., angielski dla innych, też C i POSIX; bez nich
                       polski); panel i linie pomocy samej klatki zostają
                       programu, po polsku
      --listen=DŹWIĘK  odczytuje a, b i fazę z dźwięku stereo (lewy kanał x,
                       prawy y; każdy plik, który otwiera libsndfile, - to
                       standardowe wejście): wypisuje je z interwałem
                       i odstrojeniem, jeśli jest, albo z -o zapisuje klatkę
                       lub dźwięk tego stanu
      --against=TON    z --listen: jeden kanał nagrania (mono, lewy albo
                       --channel) względem tonu odniesienia, w Hz albo nuta
                       (A3, C#4, Bb2; A4 = 440 Hz): stosunek, interwał, ile
                       centów za wysoko lub za nisko, czas obrotu figury, ton
                       w Hz i wibrato; fazy nie podaje (nagranie i ton nie
                       mają wspólnego początku)
      --channel=KANAŁ  left lub right: który kanał czyta --against
      --sweep=DÓŁ:GÓRA:KROKI  schodkowy sinus do przepuszczenia przez obwód:
                       KROKI (od 2 do 200) tonów od DÓŁ do GÓRA Hz (od 20
                       do 21600), rozłożonych logarytmicznie, każdy
                       trwający --seconds (od 0,3 do 600, domyślnie 0,5), oba
                       kanały jednakowe, 48 kHz; WAV albo FLAC według nazwy
                       pliku
      --bode=NAGRANIE  odczytuje nagranie schodkowego sinusa (lewy kanał przed
                       obwodem, prawy za nim): wzmocnienie i kąt każdego
                       kroku z ich 95-procentowymi przedziałami, jako tabelę
                       albo z -o jako CSV lub wykres Bodego (PNG, SVG, PDF)
      --loopback=PĘTLA przemiatanie nagrane z oboma wejściami zasilonymi tym
                       samym sygnałem: własne odchylenie karty, usuwane
                       z kroków --bode lub z odczytu --listen
      --a4             SVG lub PDF: strona A4 na kartę pracy, duża krzywa
                       z osiami i podpisem (albo tablica pod tytułem),
                       w wybranym języku
      --blank          z --a4: w miejscu podpisu linia, na której uczeń
                       wpisuje a, b i φ
      --plate          tablica figur: wiersz dla każdego a:b, kolumna dla
                       każdej fazy, w każdym polu ikona stanu, opisana
      --ratios=LISTA   wiersze tablicy, a:b tak, jak przyjmują je -a i -b
                       (domyślnie 1:1,1:2,1:3,2:3,3:5)
      --phases=LISTA   kolumny tablicy, w stopniach (domyślnie 0,45,90,135,180)
      --quiz           z --plate: pola w losowej kolejności, ponumerowane, bez
                       opisów; klucz odpowiedzi na drugiej stronie PDF-a, a dla
                       PNG lub SVG na standardowym wyjściu, wiersz na numer
      --seed=N         kolejność quizu, od 1 do 4294967295 (domyślnie 1): to
                       samo ziarno, ten sam plik
  -h, --help           pokazuje tę pomoc
      --version        pokazuje wersję
)", R"(usage: lissajous-snapshot [--from A,B,P] [-a N] [-b N] [-p DEGREES] [--icon] [--scale N]
                          [--paper] [-o FILE]
       lissajous-snapshot --keys [--from A,B,P] [--icon] [--scale N] [--paper] [-o FILE] < CODES
       lissajous-snapshot --animate [--delay MS] [--from A,B,P] [--icon] [--scale N] [--paper]
                          [--keys | -a N -b N -p DEGREES] [-o FILE]
       lissajous-snapshot [--animate | --keys] [--delay MS] [-a N -b N -p DEGREES] [--rate HZ]
                          [--seconds S] [--float] -o FILE.wav
       lissajous-snapshot [-a N -b N -p DEGREES] [--paper] --a4 -o FILE.svg|.pdf
       lissajous-snapshot --listen SOUND [-o FILE]
       lissajous-snapshot --plate [--ratios A:B,...] [--phases DEGREES,...] [--paper]
                          [--scale N] [--a4] [--quiz [--seed N]] -o FILE.png|.svg|.pdf
       lissajous-snapshot --sweep LOW:HIGH:STEPS [--seconds S] [-o FILE.wav|.flac]
       lissajous-snapshot --bode TAKE [--loopback LOOP]
                          [-o FILE.csv|.png|.svg|.pdf [--paper]]
       lissajous-snapshot --listen SOUND --loopback LOOP [-o FILE.csv]

Writes the frame the Lissajous viewer shows, as a PNG (or SVG or PDF), to
FILE or stdout (not to a terminal); or the figure as stereo sound, left x
and right y. Every run takes --lang.
  -a N                 x multiplier, 1 to 10 (default 5)
  -b N                 y multiplier, 1 to 10 (default 8)
  -p, --phase=DEGREES  phase, 0 to 360 (default 0)
  -o, --output=FILE    write to FILE instead of stdout (- is stdout); a file
                       is replaced only once it is complete
      --icon           write only the 321x321 square around the curve
      --scale=N        every pixel as an N x N block, 1 to 16 (default 1);
                       not for SVG or PDF, which are sharp at any size
      --paper          for print: a white ground, the curve and the texts
                       black, the axes grey and their ticks white gaps
      --from=A,B,P     start from a, b and the phase, reached silently;
                       -a, -b and -p then default to these
      --keys           play the key codes read from stdin (one byte each)
                       and write the last frame drawn (at the end of input
                       or after Escape); a GIF or a WAV gets every frame
      --animate        write every frame drawn, in order, as one looping GIF
                       (or a video with its sound, or a WAV)
      --delay=MS       how long each frame shows or sounds, 20 to 655350 ms
                       (default 40); with --animate, or --keys to a GIF
                       or a WAV
      --format=NAME    {1}; otherwise FILE's extension
                       tells ({2}), and a name
                       without one is a PNG (a GIF with --animate)
                       (.mp4: H.264 and AAC; .webm: VP9 and Opus; .mkv:
                       lossless FFV1 and FLAC; a video needs --animate or --keys)
      --rate=HZ        WAV: samples a second, 8000 to 192000 (default 48000)
      --seconds=S      WAV of a state: its length, up to 600 (default 1),
                       rounded up to whole periods of the figure
      --float          WAV: 32-bit float samples instead of 16-bit
      --describe       print the state's shape in words (the kind of curve,
                       how it touches its frame and crosses itself, the
                       interval)
      --lang=LANG      pl or en: the language of everything the tool prints
                       and of the texts in its outputs (default: the first
                       of LC_ALL, LC_MESSAGES and LANG that is set: Polish
                       for pl..., English for any other, C and POSIX too;
                       Polish without them); the frame's own panel and help
                       lines stay the viewer's, in Polish
      --listen=SOUND   read a, b and the phase from a stereo sound (left x,
                       right y; any file libsndfile opens, - for stdin):
                       print them, with the interval and any detune, or
                       with -o write that state's frame or sound
      --against=TONE   with --listen: one channel of the take (a mono one,
                       the left, or --channel's) against a reference, in
                       Hz or as a note (A3, C#4, Bb2; A4 = 440 Hz): the
                       ratio, the interval, how many cents sharp or flat,
                       the figure's turn time, the tone in Hz and any
                       vibrato; no phase (the take and the tone share no
                       start)
      --channel=SIDE   left or right: the channel --against reads
      --sweep=LOW:HIGH:STEPS  a stepped sine to play through a circuit: STEPS
                       (2 to 200) tones from LOW to HIGH Hz (20 to
                       21600), log spaced, each --seconds long (0.3 to
                       600, default 0.5), both channels alike, 48 kHz; a
                       WAV, or FLAC by the file's name
      --bode=TAKE      read a take of a stepped sine (left before the
                       circuit, right after it): each step's gain and
                       angle with their 95 % intervals, as a table, or
                       with -o as CSV or a Bode plot (PNG, SVG, PDF)
      --loopback=LOOP  a sweep recorded with both inputs fed the same
                       signal: the card's own skew, divided out of --bode's
                       steps or --listen's reading
      --a4             SVG or PDF: an A4 page for a worksheet, the curve large
                       with its axes and a caption (or the plate under its
                       title), in the chosen language
      --blank          with --a4: in the caption's place a line on which the
                       pupil writes a, b and φ
      --plate          the table of figures: a row for each a:b, a column for
                       each phase, each cell the state's icon, labelled
      --ratios=LIST    the plate's rows, a:b as -a and -b take them (default
                       1:1,1:2,1:3,2:3,3:5)
      --phases=LIST    the plate's columns, in degrees (default 0,45,90,135,180)
      --quiz           with --plate: its cells shuffled and numbered, without
                       labels; the answer key on a PDF's second page, or for
                       a PNG or an SVG on stdout, a line a number
      --seed=N         the quiz's order, 1 to 4294967295 (default 1): the
                       same seed, the same file
  -h, --help           show this help
      --version        show the version
)"},
    {Say::SeeHelp, "(zob. --help)", "(see --help)"},
    {Say::WriteError, "błąd zapisu: {1}", "write error: {1}"},
    {Say::TakesWhole, "opcja {1} przyjmuje liczbę całkowitą, nie „{2}”", "option {1} takes a whole number, not '{2}'"},
    {Say::MustBeFrom, "opcja {1} przyjmuje od {2} do {3}, nie {4}", "option {1} must be from {2} to {3}, not {4}"},
    {Say::TakesSeconds, "opcja --seconds przyjmuje długość większą od 0 i najwyżej 600, nie „{1}”",
     "option --seconds takes a length of more than 0 and up to 600, not '{1}'"},
    {Say::TakesList, "opcja {1} przyjmuje {2}, nie „{3}”", "option {1} takes {2}, not '{3}'"},
    {Say::PlateAtMost, "opcja {1} przyjmuje najwyżej 20 {2} (tablica ma najwyżej 20 × 20 pól), nie {3}",
     "option {1} takes at most 20 {2} (a plate of at most 20 x 20 cells), not {3}"},
    {Say::Ratios, "stosunków", "ratios"},
    {Say::Phases, "faz", "phases"},
    {Say::RatiosForm, "A:B,A:B... (na przykład 1:1,3:2)", "A:B,A:B... (such as 1:1,3:2)"},
    {Say::PhasesForm, "STOPNIE,STOPNIE... (na przykład 0,90)", "DEGREES,DEGREES... (such as 0,90)"},
    {Say::RatiosA, "--ratios (a)", "--ratios' a"},
    {Say::RatiosB, "--ratios (b)", "--ratios' b"},
    {Say::SweepForm, "opcja --sweep przyjmuje DÓŁ:GÓRA:KROKI (na przykład 100:10000:21), nie „{1}”",
     "option --sweep takes LOW:HIGH:STEPS (such as 100:10000:21), not '{1}'"},
    {Say::SweepSteps, "--sweep (kroki)", "--sweep's steps"},
    {Say::FromForm, "opcja --from przyjmuje A,B,FAZA (na przykład 3,2,90), nie „{1}”",
     "option --from takes A,B,PHASE (such as 3,2,90), not '{1}'"},
    {Say::FromA, "--from (a)", "--from's a"},
    {Say::FromB, "--from (b)", "--from's b"},
    {Say::FromPhase, "--from (faza)", "--from's phase"},
    {Say::Or, " lub ", " or "},
    {Say::And, " i ", " and "},
    {Say::UnknownFormat, "nieznany format „{1}”; narzędzie zapisuje {2}", "unknown format '{1}'; it writes {2}"},
    {Say::CannotWriteExtension, "nie da się zapisać .{1}; narzędzie zapisuje {2}", "cannot write .{1}; it writes {2}"},
    {Say::OneFrame, "{1} to jedna klatka; --animate zapisuje {2}", "{1} holds one frame; write --animate as {2}"},
    {Say::DoesNotGo, "{1} nie pasuje do {2}; pasuje do {3}", "{1} does not go with {2}; it goes with {3}"},
    {Say::NeedsSequence, "{1} to film z klatek: wymaga --animate lub --keys", "{1} is a video of the frames: it needs --animate or --keys"},
    {Say::DelayGoes, "--delay pasuje do --animate albo do --keys z zapisem do {1}", "--delay goes with --animate, or --keys to {1}"},
    {Say::AVideo, "filmu", "a video"},
    {Say::SecondsGoes, "--seconds pasuje do WAV jednego stanu; klatki animacji brzmią każda przez --delay",
     "--seconds goes with the WAV of a state; an animation's frames sound for --delay each"},
    {Say::Ambiguous, "opcja „--{1}” jest niejednoznaczna: może to być {2}", "option '--{1}' is ambiguous: it could be {2}"},
    {Say::LangTakes, "opcja --lang przyjmuje pl lub en, nie „{1}”", "option --lang takes pl or en, not '{1}'"},
    {Say::NeedsValue, "opcja {1} wymaga wartości", "option {1} needs a value"},
    {Say::UnknownShortOption, "nieznana opcja „-{1}”", "unknown option '-{1}'"},
    {Say::UnknownOption, "nieznana opcja „{1}”", "unknown option '{1}'"},
    {Say::UnexpectedArgument, "nieoczekiwany argument „{1}”", "unexpected argument '{1}'"},
    {Say::SweepGoes, "--sweep zapisuje przemiatanie: pasuje tylko do --seconds, -o, --format i --lang",
     "--sweep writes a sweep: it goes only with --seconds, -o, --format and --lang"},
    {Say::SweepStep, "krok przemiatania trwa od 0,3 do 600 s", "a sweep's step lasts 0.3 to 600 s"},
    {Say::SweepWrites, "--sweep zapisuje .wav lub .flac", "--sweep writes .wav or .flac"},
    {Say::BodeGoes, "--bode czyta przemiatanie: pasuje tylko do --loopback, -o, --format, --paper i --lang",
     "--bode reads a sweep: it goes only with --loopback, -o, --format, --paper and --lang"},
    {Say::BodeNames, "opcje --bode i --loopback wymagają nazwy pliku, nie „”", "options --bode and --loopback need a file name, not ''"},
    {Say::OneFromStdin, "tylko jedno z {1} i {2} może być czytane ze standardowego wejścia",
     "only one of {1} and {2} can be read from stdin"},
    {Say::BodeWrites, "--bode wypisuje tabelę albo z -o PLIK.csv, .png, .svg lub .pdf",
     "--bode writes a table, or -o FILE.csv, .png, .svg or .pdf"},
    {Say::PaperGoes, "--paper pasuje do wykresu Bodego: .png, .svg lub .pdf", "--paper goes with the Bode plot: .png, .svg or .pdf"},
    {Say::NotTerminal, "nie pisze na terminal; użyj -o PLIK albo potoku", "will not write to a terminal; use -o FILE or a pipe"},
    {Say::NotTerminalFormat, "nie pisze {1} na terminal; użyj -o PLIK albo potoku",
     "will not write {1} to a terminal; use -o FILE or a pipe"},
    {Say::NeedsFileName, "opcja {1} wymaga nazwy pliku, nie „”", "option {1} needs a file name, not ''"},
    {Say::LoopbackGoes, "--loopback pasuje do --bode lub --listen", "--loopback goes with --bode or --listen"},
    {Say::KeysGoes, "--keys nie pasuje do -a, -b ani -p", "--keys does not go with -a, -b or -p"},
    {Say::ListsGoes, "--ratios i --phases pasują do --plate", "--ratios and --phases go with --plate"},
    {Say::PlateGoes,
     "--plate rysuje własne stany, każdy jako jego ikonę: nie pasuje do -a, -b, -p, --from, --keys, --animate, --icon, "
     "--listen ani --describe",
     "--plate draws its own states, each as its icon: it does not go with -a, -b, -p, --from, --keys, --animate, --icon, "
     "--listen or --describe"},
    {Say::DescribeGoes, "--describe wypisuje kształt słowami: pasuje tylko do -a, -b, -p, --from, --keys i --lang",
     "--describe prints the shape in words: it goes only with -a, -b, -p, --from, --keys and --lang"},
    {Say::ListenGoes, "--listen odczytuje stan: nie pasuje do -a, -b, -p, --from, --keys ani --animate",
     "--listen reads the state: it does not go with -a, -b, -p, --from, --keys or --animate"},
    {Say::ListenPrints, "--listen bez -o wypisuje odczyt; opcje obrazu lub WAV-a wymagają -o",
     "--listen without -o prints the reading; the options of a picture or a WAV need -o"},
    {Say::ListenCsv, "CSV z --listen to sam odczyt: opcje obrazu lub WAV-a do niego nie pasują",
     "--listen's CSV is the reading alone: the options of a picture or a WAV do not go with it"},
    {Say::QuizGoes, "--quiz pasuje do --plate", "--quiz goes with --plate"},
    {Say::BlankGoes, "--blank pasuje do karty pracy z jedną figurą: --a4 bez --plate", "--blank goes with a worksheet of one figure: --a4 without --plate"},
    {Say::WorksheetTitle, "Krzywa Lissajous: jaki to stosunek a : b i jaka faza?", "A Lissajous curve: which ratio a : b, and which phase?"},
    {Say::BlankCaption, "Odpowiedź: a = ______, b = ______, \u03c6 = ______\u00b0", "Answer: a = ______, b = ______, \u03c6 = ______\u00b0"},
    {Say::SeedGoes, "--seed pasuje do --quiz", "--seed goes with --quiz"},
    {Say::AFormat, "{1}", "a {1}"},
    {Say::AnFormat, "{1}", "an {1}"},
    {Say::Stdin, "standardowe wejście", "stdin"},
    {Say::CannotReadCodes, "nie da się czytać kodów klawiszy ({1})", "cannot read the key codes: {1}"},
    {Say::TerminalCodes, "czytam kody klawiszy z terminala do końca wejścia (Ctrl+D)",
     "reading key codes from the terminal until end of input (Ctrl+D)"},
    {Say::TerminalSound, "czytam dźwięk z terminala do końca wejścia (Ctrl+D)",
     "reading a sound from the terminal until end of input (Ctrl+D)"},
    {Say::CannotReadSound, "nie da się czytać dźwięku ({1})", "cannot read a sound: {1}"},
    {Say::CannotWriteSound, "nie da się zapisać dźwięku ({1})", "cannot write a sound: {1}"},
    {Say::CannotWriteFormat, "nie da się zapisać {1} ({2})", "cannot write {1}: {2}"},
    {Say::CannotWritePlot, "nie da się zapisać wykresu Bodego ({1})", "cannot write the Bode plot: {1}"},
    {Say::CannotEncodePng, "nie da się zakodować PNG", "cannot encode the PNG"},
    {Say::NoFrame, "brak klatki", "no frame"},
    {Say::NotWritten, "nie da się zapisać ({1})", "{1}"},
    {Say::DanglingLink, "nie zapisuje przez dowiązanie symboliczne, które nigdzie nie prowadzi",
     "not writing through a dangling symbolic link"},
    {Say::SourceDate, "SOURCE_DATE_EPOCH musi być całkowitą liczbą sekund od 0 do {1}, nie „{2}”",
     "SOURCE_DATE_EPOCH must be a whole number of seconds from 0 to {1}, not '{2}'"},
    {Say::ScaleTooLarge, "--scale {1} daje klatki {2}x{3}, więcej niż {4}; tu najwyżej --scale {5}",
     "--scale {1} makes frames of {2}x{3}, more than the {4}; at most --scale {5} here"},
    {Say::NoSuchFile, "nie ma takiego pliku", "No such file or directory"},
    {Say::NoPermission, "brak uprawnień do odczytu", "Permission denied"},
    {Say::IsDirectory, "to jest katalog", "Is a directory"},
    {Say::InputError, "błąd wejścia ({1})", "{1}"},
    {Say::NotFinite, "próbka, która nie jest liczbą skończoną, w klatce {1}", "a sample that is not a finite number, in frame {1}"},
    {Say::OutOfRange, "próbka {1} poza zakresem ±1000, w klatce {2}", "a sample of {1}, beyond ±1000, in frame {2}"},
    {Say::CannotCopy, "nie da się skopiować wejścia do pliku tymczasowego: {1}", "cannot copy the input to a temporary file: {1}"},
    {Say::StdinClosed, "nie jest otwarte", "not open"},
    {Say::InputTooLong, "wejście jest dłuższe niż {1}: podaj plik albo nagranie o ustalonej długości (arecord -d SEKUNDY)",
     "the input is longer than {1}: give a file, or a take of a set length (arecord -d SECONDS)"},
    {Say::NotSoundFile, "to nie jest plik dźwiękowy, który da się odczytać ({1})", "not a sound file that can be read ({1})"},
    {Say::RateBeyond, "częstotliwość próbkowania {1} Hz leży poza zakresem odczytu (od 1000 do 768000 Hz)",
     "the sample rate, {1} Hz, is beyond what is read (1000 to 768000 Hz)"},
    {Say::CannotReadAgain, "nie da się odczytać ponownie: {1}", "cannot be read again: {1}"},
    {Say::CannotRead, "błąd odczytu ({1})", "cannot be read ({1})"},
    {Say::LongerThanWav, "ten dźwięk byłby dłuższy, niż mieści WAV", "this sound would be longer than a WAV holds"},
    {Say::FloatTooLarge,
     "32-bitowy zmiennoprzecinkowy WAV mieści najwyżej 4 GiB, a ten miałby {1} GiB; zapisz go bez --float (jako RF64) "
     "albo krótszy",
     "a 32-bit float WAV holds at most 4 GiB, and this one would hold {1} GiB; write it without --float (as RF64) or shorter"},
    {Say::CannotEncode, "nie da się kodować", "cannot encode"},
    {Say::OutOfMemory, "brak pamięci", "out of memory"},
    {Say::CannotMakeContainer, "nie da się utworzyć kontenera", "cannot make the container"},
    {Say::CannotMakeOutput, "nie da się utworzyć wyjścia", "cannot make the output"},
    {Say::NoVideoEncoder, "brak kodera obrazu", "no video encoder"},
    {Say::NoSoundEncoder, "brak kodera dźwięku", "no sound encoder"},
    {Say::CannotOpenVideoEncoder, "nie da się otworzyć kodera obrazu", "cannot open the video encoder"},
    {Say::CannotOpenSoundEncoder, "nie da się otworzyć kodera dźwięku", "cannot open the sound encoder"},
    {Say::CannotMakeVideoStream, "nie da się utworzyć strumienia obrazu", "cannot make the video stream"},
    {Say::CannotMakeSoundStream, "nie da się utworzyć strumienia dźwięku", "cannot make the sound stream"},
    {Say::CannotConvertColours, "nie da się przeliczyć kolorów", "cannot convert the colours"},
    {Say::CannotWriteHeader, "nie da się zapisać nagłówka", "cannot write the header"},
    {Say::CannotFinish, "nie da się dokończyć", "cannot finish"},
    {Say::NoEncoderHere, "FFmpeg nie ma tu kodera {1}", "FFmpeg has no {1} encoder here"},
    {Say::MostH264, "35651584 pikseli (8192x4352) najwyższego poziomu H.264", "35651584 pixels (8192x4352) of H.264's highest level"},
    {Say::MostVp9, "16000000 pikseli, które VP9 koduje tu w 1,5 GiB", "16000000 pixels that VP9 encodes here within 1.5 GiB"},
    {Say::MostFfv1, "8000000 pikseli, które bezstratny FFV1 koduje tu w 1,5 GiB",
     "8000000 pixels that lossless FFV1 encodes here within 1.5 GiB"},
    {Say::VideoTitle, "Krzywe Lissajous", "Lissajous curves"},
    {Say::BodeTitle, "Wykres Bodego: y względem x w każdym kroku", "Bode plot: y over x at each step"},
    {Say::BodeDescription,
     "Wzmocnienie y/x w dB i kąt y względem x w stopniach, z 95-procentowymi przedziałami, względem częstotliwości "
     "w skali logarytmicznej; nad nimi krzywa 1:1 każdego kroku.",
     "The gain y/x in dB and the angle of y over x in degrees, with 95 % intervals, against frequency on a logarithmic "
     "scale; above them each step's 1:1 figure."},
    {Say::BodeGain, "wzmocnienie y/x [dB]", "gain y/x [dB]"},
    {Say::BodeAngle, "kąt y względem x [°]", "angle of y over x [°]"},
    {Say::BodeFrequency, "częstotliwość [Hz]", "frequency [Hz]"},
    {Say::LostInNoise, "; y ginie w szumie", "; y is lost in noise"},
    {Say::XLost, "x ginie w szumie", "x is lost in noise"},
    {Say::YSilent, "y milczy", "y is silent"},
    {Say::LeadsYLouder, "uwaga: przewody mogą być zamienione: y jest głośniejszy od x o ponad 20 dB w większości kroków",
     "note: the leads may be swapped: y is louder than x by over 20 dB at most steps"},
    {Say::LeadsXLost, "uwaga: przewody mogą być zamienione: x ginie w szumie tam, gdzie y nie",
     "note: the leads may be swapped: x is lost in noise where y is not"},
    {Say::AgainstTakes, "opcja --against przyjmuje częstotliwość od 20 do 20000 Hz albo nutę (A3, C#4, Bb2), nie „{1}”",
     "option --against takes a frequency of 20 to 20000 Hz or a note (A3, C#4, Bb2), not '{1}'"},
    {Say::ChannelTakes, "opcja --channel przyjmuje left lub right, nie „{1}”", "option --channel takes left or right, not '{1}'"},
    {Say::AgainstGoes, "--against pasuje do --listen (bez --loopback)", "--against goes with --listen (without --loopback)"},
    {Say::ChannelGoes, "--channel pasuje do --against", "--channel goes with --against"},
    {Say::AgainstWrites, "--listen z --against wypisuje odczyt albo z -o PLIK.csv", "--listen with --against prints its reading, or -o FILE.csv"},
    {Say::NoRightChannel, "nagranie ma jeden kanał: --channel right nie ma czego czytać", "the take has one channel: --channel right has nothing to read"},
    {Say::OneSignal, "; oba kanały niosą jeden sygnał: jeden mikrofon odczytuje --against", "; both channels carry one signal: --against reads one microphone"},
    {Say::HelpQuoted, "pomoc okna: ", "The window's help, in Polish: "},
    {Say::ListenSweep, "to przemiatanie: odczytuje je --bode", "this take is a sweep: --bode reads it"},
    {Say::CardSkew, "prawy kanał względem lewego: opóźnienie {1} µs ({2} próbki), y/x {3} dB",
     "the right channel against the left: delay {1} µs ({2} samples), y/x {3} dB"},
    {Say::PlateDescription, "Krzywe Lissajous: wiersz dla każdego a:b, kolumna dla każdej fazy fi_st.",
     "Lissajous figures: a row for each a:b, a column for each phase fi_st."},
    {Say::PlateHeading, "Krzywe Lissajous: stosunek a : b i faza", "Lissajous figures: the ratio a : b and the phase"},
    {Say::QuizKeyTitle, "Klucz odpowiedzi", "Answer key"},
    {Say::QuizTitle, "Krzywe Lissajous: jaki to stosunek a : b i jaka faza?", "Lissajous figures: which ratio a : b, which phase?"},
    {Say::QuizDescription, "Ponumerowane krzywe Lissajous do rozpoznania: stosunek a : b i faza każdej z nich.",
     "Numbered Lissajous figures to name: the ratio a : b and the phase of each."},
    {Say::QuizNeedsFile, "klucz quizu idzie na standardowe wyjście: zapisz arkusz z -o PLIK",
     "the quiz's key goes to stdout: write the sheet with -o FILE"},
    {Say::PupilName, "Imię i nazwisko:", "Name:"},
};

// The language say uses, one for the whole process; until speak_polish is called it is Polish. It
// is a plain bool with no lock, so it has to be set before another thread may be asking for a
// text: a write during such a read would be a data race. SoundFile does not depend on it, as it is
// handed its language in open, keeps it in polish_ and goes through say_in.
bool g_polish = true;

}  // namespace

// Changes what later calls of say return. A string already made keeps its language, because the
// words were copied into it when it was built, so a call that comes after some messages have been
// prepared leaves a mix of the two. The former setting is not returned: code that switches for a
// moment must read polish() first and put that value back.
void speak_polish(bool polish) { g_polish = polish; }
// Reads the setting without changing it, for code that must pick a language for something other
// than a row here, or hand it on as the flag say_in takes. It needs its brackets: the bare name
// polish is the function itself, which as a condition counts as true, so a test written without
// them would choose Polish whatever was set. Inside say_in the same bare name is the parameter,
// which hides this function there.
bool polish() { return g_polish; }

// Builds a text in the language given, leaving g_polish unread and unchanged, so one message can
// be in another language than the rest. For example, a sample of 1200 found at index 5 of a stereo
// block that begins at frame 4096 is in frame 4096 + 5 / 2 = 4098; bad_sample passes 1200 and 4098
// in that order, and the English comes out as a sample of 1200, beyond ±1000, in frame 4098. A
// text may itself be a value of another: copied puts open_error's words into CannotCopy, and
// passes both the same flag so that the sentence stays in one language.
std::string say_in(bool polish, Say w, std::initializer_list<std::string> values) {
    // A plain search from the top, which returns at the first row with the key. Were a key given
    // two rows, the lower one would not be reached, and an edit made to it would change nothing
    // that is printed. The work is a comparison of enum values for each row passed, and the
    // strings of the rows passed over are not looked at.
    for (const Row &r : kWords)
        if (r.id == w) return texts::filled(polish ? r.pl : r.en, values);
    // Reached when the loop ends without a match. A Say entry added without its row still
    // compiles, and shows itself here, the first time that text is asked for, by ending the
    // process. An empty string returned instead would let the gap through as a blank message. As
    // abort does not return, the function needs no return after the loop; without this line,
    // control would run off the end of a function that must give a string, which is undefined.
    std::abort();  // every entry has its row: the tests say each one
}

// The usual way in, for code that has no language of its own to pass: it reads g_polish at the
// moment of the call and leaves the rest to say_in. The two fits checks differ from SoundFile in
// this: wav's fits takes no flag and uses say, so its refusals follow speak_polish, while
// SoundFile's follow the flag given to open. If the two are to agree in one run, the caller must
// pass open the same choice it gave speak_polish.
std::string say(Say w, std::initializer_list<std::string> values) { return say_in(g_polish, w, values); }

}  // namespace snapshot
