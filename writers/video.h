// video.h - the frames and their sound as one video, through FFmpeg's own
// libraries (libavcodec, libavformat, libswscale), opened only when a video
// is written, every symbol bound as they open:
//   MP4: H.264 (yuv420p) with AAC, for slides and phones;
//   WebM: VP9 (yuv420p) with Opus;
//   MKV: FFV1 (lossless RGB) with FLAC: exact, every frame the PNG of its
//        state and the sound the WAV's very 16-bit samples.
// The sound is stereo at 48 kHz; the frames come at a constant 1000 / delay
// a second. Each frame and each block of sound is encoded as it comes, on
// a thread of its own while the caller draws the next, so memory does not
// grow with the length. The same input gives the same bytes: the muxers and
// encoders write no version, no date and no random identifiers, and are
// called in the order given.
#ifndef WRITERS_VIDEO_H
#define WRITERS_VIDEO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace video {

enum class Kind { Mp4, Webm, Mkv };

constexpr long kRate = 48000;

// Whether FFmpeg's libraries and this kind's encoders can be had; if not, why.
bool available(Kind kind, std::string *why);

// Whether frames of width x height pixels, each as a scale x scale block,
// can be this kind of video: within its codec's highest level, and within
// 1.5 GiB of memory. If not, why, with the largest scale that can.
bool fits(Kind kind, int width, int height, int scale, std::string *why);

struct Writer;

class VideoWriter {
public:
    // Pictures of width x height pixels, each encoded as a scale x scale
    // block (padded to even sides where the codec needs them), a frame
    // every delay_ms; out is written in order, and sought in only when
    // seekable (an MP4 to a pipe is fragmented).
    VideoWriter(std::FILE *out, Kind kind, int width, int height, int scale, long delay_ms, bool seekable);
    ~VideoWriter();
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    bool ok() const;
    const std::string &error() const;
    // One frame: rows of 0x00RRGGBB, width x height (before the scale).
    bool frame(const std::uint32_t *rgb);
    // Sound: interleaved left, right from -1 to 1, as the WAV writer takes it.
    bool sound(const float *samples, std::size_t frames);
    bool finish();

private:
    Writer *w_;
};

}  // namespace video

#endif
