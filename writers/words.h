// words.h - the texts that only the snapshot tool prints or writes (its
// help, its option errors and refusals, its files' titles and the lab's
// table), in one table of languages: a third language is one more column
// in words.cpp. What the page says too (the readings, the sweep's and the
// tuning's words, the intervals' names, the shapes) is in reading/texts.h.
#ifndef WRITERS_WORDS_H
#define WRITERS_WORDS_H

#include <initializer_list>
#include <string>

namespace snapshot {

// One entry a text. {1}, {2}... in a text are the values handed to say().
enum class Say {
    // The command line.
    Help,
    SeeHelp,
    WriteError,
    TakesWhole,
    MustBeFrom,
    TakesSeconds,
    TakesList,
    PlateAtMost,
    Ratios,
    Phases,
    RatiosForm,
    PhasesForm,
    RatiosA,
    RatiosB,
    SweepForm,
    SweepSteps,
    FromForm,
    FromA,
    FromB,
    FromPhase,
    Or,
    And,
    UnknownFormat,
    CannotWriteExtension,
    OneFrame,
    DoesNotGo,
    NeedsSequence,
    DelayGoes,
    AVideo,
    SecondsGoes,
    Ambiguous,
    LangTakes,
    NeedsValue,
    UnknownShortOption,
    UnknownOption,
    UnexpectedArgument,
    SweepGoes,
    SweepStep,
    SweepWrites,
    BodeGoes,
    BodeNames,
    OneFromStdin,
    BodeWrites,
    PaperGoes,
    NotTerminal,
    NotTerminalFormat,
    NeedsFileName,
    LoopbackGoes,
    KeysGoes,
    ListsGoes,
    PlateGoes,
    DescribeGoes,
    ListenGoes,
    ListenPrints,
    ListenCsv,
    QuizGoes,
    BlankGoes,
    BlankCaption,
    WorksheetTitle,
    SeedGoes,
    // A format's name in a sentence ("a PNG", "an SVG").
    AFormat,
    AnFormat,
    // Running.
    Stdin,
    CannotReadCodes,
    TerminalCodes,
    TerminalSound,
    CannotReadSound,
    CannotWriteSound,
    CannotWriteFormat,
    CannotWritePlot,
    CannotEncodePng,
    NoFrame,
    NotWritten,
    DanglingLink,
    SourceDate,
    ScaleTooLarge,
    // The sound's files.
    NoSuchFile,
    NoPermission,
    IsDirectory,
    InputError,
    NotFinite,
    OutOfRange,
    CannotCopy,
    StdinClosed,
    InputTooLong,
    NotSoundFile,
    RateBeyond,
    CannotReadAgain,
    CannotRead,
    LongerThanWav,
    FloatTooLarge,
    // The video's encoder.
    CannotEncode,
    OutOfMemory,
    CannotMakeContainer,
    CannotMakeOutput,
    NoVideoEncoder,
    NoSoundEncoder,
    CannotOpenVideoEncoder,
    CannotOpenSoundEncoder,
    CannotMakeVideoStream,
    CannotMakeSoundStream,
    CannotConvertColours,
    CannotWriteHeader,
    CannotFinish,
    NoEncoderHere,
    MostH264,
    MostVp9,
    MostFfv1,
    // Titles and descriptions in the outputs.
    VideoTitle,
    BodeTitle,
    BodeDescription,
    BodeGain,
    BodeAngle,
    BodeFrequency,
    LostInNoise,
    XLost,
    YSilent,
    LeadsYLouder,
    LeadsXLost,
    ListenSweep,
    HelpQuoted,
    AgainstTakes,
    ChannelTakes,
    AgainstGoes,
    ChannelGoes,
    AgainstWrites,
    OneSignal,
    NoRightChannel,
    CardSkew,
    PlateDescription,
    PlateHeading,
    // The quiz.
    QuizKeyTitle,
    QuizTitle,
    QuizDescription,
    QuizNeedsFile,
    PupilName,
    End,  // not a text: the count of them
};

// The tool's language for this run, Polish unless told otherwise.
void speak_polish(bool polish);
bool polish();

// The text of w in the run's language, or in the one given.
std::string say(Say w, std::initializer_list<std::string> values = {});
std::string say_in(bool polish, Say w, std::initializer_list<std::string> values = {});

}  // namespace snapshot

#endif
