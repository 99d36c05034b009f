// video.cpp - the video writer over FFmpeg's libraries.
#include "writers/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "writers/lazy.h"
#include "writers/words.h"

namespace video {
namespace {

#define AVUTIL_CALLS(X) \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_dict_set) X(av_dict_free) \
    X(av_malloc) X(av_free) X(av_channel_layout_default) X(av_opt_set) X(av_opt_set_int) X(av_strerror) \
    X(av_log_set_level) X(av_cpu_count) X(av_buffer_alloc) X(av_buffer_unref)
#define AVCODEC_CALLS(X) \
    X(avcodec_find_encoder_by_name) X(avcodec_alloc_context3) X(avcodec_open2) X(avcodec_free_context) \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) \
    X(avcodec_parameters_from_context)
#define AVFORMAT_CALLS(X) \
    X(avformat_alloc_output_context2) X(avformat_new_stream) X(avformat_write_header) X(av_interleaved_write_frame) \
    X(av_write_trailer) X(avformat_free_context) X(avio_alloc_context) X(avio_context_free) X(avio_flush)
#define SWSCALE_CALLS(X) X(sws_alloc_context) X(sws_init_context) X(sws_scale_frame) X(sws_freeContext)

LAZY_LIBRARY(Avutil, "libavutil.so.57", AVUTIL_CALLS)
LAZY_LIBRARY(Avcodec, "libavcodec.so.59", AVCODEC_CALLS)
LAZY_LIBRARY(Avformat, "libavformat.so.59", AVFORMAT_CALLS)
LAZY_LIBRARY(Swscale, "libswscale.so.6", SWSCALE_CALLS)

// FFmpeg, opened for the first video.
struct Ffmpeg {
    Avutil u;
    Avcodec c;
    Avformat f;
    Swscale s;
    bool found() const { return u.found && c.found && f.found && s.found; }
    std::string why() const {
        return !u.found ? u.library.error() : !c.found ? c.library.error() : !f.found ? f.library.error() : s.library.error();
    }
};

Ffmpeg &ff() {
    static Ffmpeg f;
    static const bool quiet = [] {
        // Nothing printed in normal use; a failure is said in one line of ours.
        if (f.found()) f.u.av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    return f;
}

struct Spec {
    const char *muxer, *video, *audio;
    AVPixelFormat pixels;
    AVSampleFormat samples;
    bool even;              // yuv420p: even sides
    long long most_pixels;  // the largest frame it takes
    snapshot::Say why_most;  // and why
};

// H.264's highest level (6.2) carries 8192x4352. VP9's carries as much,
// but libvpx holds some 80 bytes a pixel, and FFV1 a worst-case packet of
// 148 bytes a pixel as well as the frame: their largest frames are those
// that stay within 1.5 GiB (docs/figures.md).
Spec spec(Kind k) {
    switch (k) {
        case Kind::Mp4:
            return {"mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLTP, true, 35651584,
                    snapshot::Say::MostH264};
        case Kind::Webm:
            return {"webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLT, true, 16000000,
                    snapshot::Say::MostVp9};
        case Kind::Mkv: break;
    }
    return {"matroska", "ffv1", "flac", AV_PIX_FMT_0RGB32, AV_SAMPLE_FMT_S16, false, 8000000,
            snapshot::Say::MostFfv1};
}

int write_out(void *opaque, std::uint8_t *buf, int size) {
    auto *f = static_cast<std::FILE *>(opaque);
    errno = 0;
    if (std::fwrite(buf, 1, static_cast<std::size_t>(size), f) == static_cast<std::size_t>(size)) return size;
    return AVERROR(errno ? errno : EIO);  // the system's reason, as every other output says it
}

std::int64_t seek_out(void *opaque, std::int64_t offset, int whence) {
    auto *f = static_cast<std::FILE *>(opaque);
    if (whence & AVSEEK_SIZE) {
        const off_t at = ftello(f);
        if (fseeko(f, 0, SEEK_END) != 0) return -1;
        const off_t size = ftello(f);
        fseeko(f, at, SEEK_SET);
        return size;
    }
    whence &= ~AVSEEK_FORCE;
    if (fseeko(f, offset, whence) != 0) return -1;
    return ftello(f);
}

}  // namespace

bool available(Kind kind, std::string *why) {
    const Ffmpeg &f = ff();
    if (!f.found()) {
        *why = f.why();
        return false;
    }
    const Spec s = spec(kind);
    for (const char *name : {s.video, s.audio})
        if (!f.c.avcodec_find_encoder_by_name(name)) {
            *why = snapshot::say(snapshot::Say::NoEncoderHere, {name});
            return false;
        }
    return true;
}

namespace {

long long encoded_pixels(const Spec &s, int width, int height, int scale) {
    long long w = static_cast<long long>(width) * scale, h = static_cast<long long>(height) * scale;
    if (s.even) w = (w + 1) / 2 * 2, h = (h + 1) / 2 * 2;
    return w * h;
}

}  // namespace

bool fits(Kind kind, int width, int height, int scale, std::string *why) {
    const Spec s = spec(kind);
    if (encoded_pixels(s, width, height, scale) <= s.most_pixels) return true;
    int largest = scale;
    while (largest > 1 && encoded_pixels(s, width, height, largest) > s.most_pixels) --largest;
    *why = snapshot::say(snapshot::Say::ScaleTooLarge, {std::to_string(scale), std::to_string(width * scale),
                                                        std::to_string(height * scale), snapshot::say(s.why_most),
                                                        std::to_string(largest)});
    return false;
}

// What the encoding thread is handed, in order: a picture, a block of
// sound, or null for the end.
struct Job {
    AVFrame *frame;
    bool picture;
};

struct Writer {
    Spec spec{};
    int width = 0, height = 0, scale = 1, padded_w = 0, padded_h = 0;  // the picture given, and as encoded
    AVFormatContext *fmt = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *vc = nullptr, *ac = nullptr;
    AVStream *vs = nullptr, *as = nullptr;
    AVFrame *rgb = nullptr;  // the frame as given, padded
    AVPacket *packet = nullptr;
    SwsContext *sws = nullptr;
    std::vector<float> pending;  // sound not yet a whole encoder frame
    std::int64_t frames = 0, samples = 0;
    int audio_frame = 0;
    bool header = false;
    std::atomic<bool> failed{false};
    std::string error;

    // The frames are drawn and their colours converted on the caller's
    // thread while the encoders and the muxer run on one thread of their
    // own, in the order given, so the bytes are those of one thread. A few
    // frames of each kind go round, so memory stays constant.
    static constexpr int kPictures = 3, kSounds = 4;
    static constexpr long long kPlainPixels = 2560LL * 1920;
    std::vector<AVFrame *> pictures, sounds;  // every frame made
    std::vector<AVFrame *> free_pictures, free_sounds;
    std::deque<Job> queue;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread encoder;

    bool fail(snapshot::Say what, int err = 0) { return fail(snapshot::say(what), err); }
    bool fail(const std::string &what, int err = 0) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failed) {
            char text[128] = "";
            if (err) ff().u.av_strerror(err, text, sizeof text);
            // A write's failure is said as the system's reason alone.
            error = what.empty() ? snapshot::say(snapshot::Say::NotWritten, {text}) : what + (err ? std::string(": ") + text : "");
            failed = true;
        }
        changed.notify_all();
        return false;
    }

    // A packet in a buffer far larger than itself (an encoder's worst case),
    // which the muxer would hold while it interleaves, is copied into a
    // buffer of its own size. (FFmpeg 5.1 hands FFV1's packets at their own
    // size already; FFV1's worst case itself is counted in spec() above.)
    bool fitted(AVPacket *p) {
        if (!p->buf || p->buf->size <= 2 * static_cast<std::size_t>(p->size) + (1 << 16)) return true;
        const Ffmpeg &x = ff();
        AVBufferRef *own = x.u.av_buffer_alloc(static_cast<std::size_t>(p->size) + AV_INPUT_BUFFER_PADDING_SIZE);
        if (!own) return false;
        std::memcpy(own->data, p->data, static_cast<std::size_t>(p->size));
        std::memset(own->data + p->size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        x.u.av_buffer_unref(&p->buf);
        p->buf = own;
        p->data = own->data;
        return true;
    }

    // Every packet the encoder has ready (all of them, with null: the end).
    bool drain(AVCodecContext *c, AVStream *s, AVFrame *f) {
        const Ffmpeg &x = ff();
        int r = x.c.avcodec_send_frame(c, f);
        if (r < 0) return fail(snapshot::Say::CannotEncode, r);
        for (;;) {
            r = x.c.avcodec_receive_packet(c, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return fail(snapshot::Say::CannotEncode, r);
            if (!fitted(packet)) return fail(snapshot::Say::OutOfMemory);
            x.c.av_packet_rescale_ts(packet, c->time_base, s->time_base);
            packet->stream_index = s->index;
            r = x.f.av_interleaved_write_frame(fmt, packet);
            if (r < 0) return fail(std::string(), r);
        }
    }

    // The encoding thread: each job in turn, until the end. After a failure
    // it only hands the frames back, so the caller never waits for ever.
    void encode() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !queue.empty(); });
            const Job job = queue.front();
            queue.pop_front();
            if (!job.frame) return;
            const bool go_on = !failed;
            lock.unlock();
            if (go_on) drain(job.picture ? vc : ac, job.picture ? vs : as, job.frame);
            lock.lock();
            (job.picture ? free_pictures : free_sounds).push_back(job.frame);
            changed.notify_all();
        }
    }

    // A frame to fill, once the encoder has given one back; null on failure.
    AVFrame *take(std::vector<AVFrame *> &pool) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return failed || !pool.empty(); });
        if (failed) return nullptr;
        AVFrame *f = pool.back();
        pool.pop_back();
        lock.unlock();
        // (The encoder may still hold its data: then this copies it.)
        if (ff().u.av_frame_make_writable(f) < 0) {
            lock.lock();
            pool.push_back(f);
            lock.unlock();
            fail(snapshot::Say::OutOfMemory);
            return nullptr;
        }
        return f;
    }

    void give(Job job) {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(job);
        changed.notify_all();
    }

    // The encoding thread is told to end and waited for.
    void stop() {
        if (!encoder.joinable()) return;
        give({nullptr, false});
        encoder.join();
    }

    // The container, written through out (sought in only when seekable).
    bool open_container(std::FILE *out, bool seekable) {
        const Ffmpeg &x = ff();
        if (x.f.avformat_alloc_output_context2(&fmt, nullptr, spec.muxer, nullptr) < 0 || !fmt)
            return fail(snapshot::Say::CannotMakeContainer);
        fmt->flags |= AVFMT_FLAG_BITEXACT;
        const int io_size = 1 << 16;
        auto *buffer = static_cast<unsigned char *>(x.u.av_malloc(io_size));
        io = buffer ? x.f.avio_alloc_context(buffer, io_size, 1, out, nullptr, write_out, seekable ? seek_out : nullptr)
                    : nullptr;
        if (!io) {
            x.u.av_free(buffer);
            return fail(snapshot::Say::CannotMakeOutput);
        }
        if (!seekable) io->seekable = 0;
        fmt->pb = io;
        return true;
    }

    // The picture's encoder and stream, a frame every delay_ms.
    bool open_video(Kind kind, long delay_ms) {
        const Ffmpeg &x = ff();
        const AVCodec *codec = x.c.avcodec_find_encoder_by_name(spec.video);
        vc = codec ? x.c.avcodec_alloc_context3(codec) : nullptr;
        if (!vc) return fail(snapshot::Say::NoVideoEncoder);
        vc->width = padded_w;
        vc->height = padded_h;
        vc->pix_fmt = spec.pixels;
        vc->time_base = AVRational{static_cast<int>(delay_ms), 1000};
        vc->framerate = AVRational{1000, static_cast<int>(delay_ms)};
        vc->flags |= AV_CODEC_FLAG_BITEXACT;
        // H.264's and VP9's bytes depend on how many threads encode: a fixed
        // four, so that they do not depend on the machine's cores (four encode
        // this small picture as fast as one a core, in less memory). FFV1's
        // do not, and its memory does: four as well.
        vc->thread_count = 4;
        if (spec.pixels == AV_PIX_FMT_YUV420P) {
            vc->colorspace = AVCOL_SPC_SMPTE170M;
            vc->color_primaries = AVCOL_PRI_SMPTE170M;
            vc->color_trc = AVCOL_TRC_SMPTE170M;
            vc->color_range = AVCOL_RANGE_MPEG;
        }
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) vc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (kind == Kind::Mp4) {
            // Thin lines on black, most of it still from frame to frame: the
            // colours' halved resolution holds every frame near 29 dB PSNR
            // whatever the rate factor, so a high one costs little; "faster"
            // and no tune gave the smallest file in less time than x264's
            // defaults (docs/figures.md).
            x.u.av_opt_set(vc->priv_data, "preset", "faster", 0);
            x.u.av_opt_set(vc->priv_data, "crf", "28", 0);
            // Past 2560x1920, x264's frame threads and its look-ahead hold
            // some 25 frames at once, over 1.5 GiB at 8 million pixels: a
            // large picture is encoded in slices on the threads, each frame
            // as it comes (its peak memory then flat, docs/figures.md).
            if (static_cast<long long>(padded_w) * padded_h > kPlainPixels)
                x.u.av_opt_set(vc->priv_data, "x264-params", "sliced-threads=1:rc-lookahead=1:bframes=0", 0);
        } else if (kind == Kind::Webm) {
            x.u.av_opt_set(vc->priv_data, "deadline", "realtime", 0);
            x.u.av_opt_set(vc->priv_data, "cpu-used", "8", 0);
            x.u.av_opt_set(vc->priv_data, "crf", "30", 0);
            x.u.av_opt_set(vc->priv_data, "row-mt", "1", 0);
            // Each frame as it comes, none held back to look ahead to.
            x.u.av_opt_set(vc->priv_data, "lag-in-frames", "0", 0);
            vc->bit_rate = 0;
        }
        const int r = x.c.avcodec_open2(vc, codec, nullptr);
        if (r < 0) return fail(snapshot::Say::CannotOpenVideoEncoder, r);
        vs = x.f.avformat_new_stream(fmt, nullptr);
        if (!vs || x.c.avcodec_parameters_from_context(vs->codecpar, vc) < 0) return fail(snapshot::Say::CannotMakeVideoStream);
        vs->time_base = vc->time_base;
        vs->avg_frame_rate = vc->framerate;
        return true;
    }

    // The sound's encoder and stream: stereo at kRate.
    bool open_sound(Kind kind) {
        const Ffmpeg &x = ff();
        const AVCodec *codec = x.c.avcodec_find_encoder_by_name(spec.audio);
        ac = codec ? x.c.avcodec_alloc_context3(codec) : nullptr;
        if (!ac) return fail(snapshot::Say::NoSoundEncoder);
        ac->sample_rate = kRate;
        ac->sample_fmt = spec.samples;
        x.u.av_channel_layout_default(&ac->ch_layout, 2);
        ac->time_base = AVRational{1, static_cast<int>(kRate)};
        ac->flags |= AV_CODEC_FLAG_BITEXACT;
        if (kind != Kind::Mkv) ac->bit_rate = kind == Kind::Mp4 ? 160000 : 128000;
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ac->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int r = x.c.avcodec_open2(ac, codec, nullptr);
        if (r < 0) return fail(snapshot::Say::CannotOpenSoundEncoder, r);
        as = x.f.avformat_new_stream(fmt, nullptr);
        if (!as || x.c.avcodec_parameters_from_context(as->codecpar, ac) < 0) return fail(snapshot::Say::CannotMakeSoundStream);
        as->time_base = ac->time_base;
        audio_frame = ac->frame_size > 0 ? ac->frame_size : 4096;
        return true;
    }

    // The packet and the frames that go round between the two threads.
    bool make_frames() {
        const Ffmpeg &x = ff();
        packet = x.c.av_packet_alloc();
        if (!packet) return fail(snapshot::Say::OutOfMemory);
        auto make = [&](AVFrame *&f, bool picture) {
            f = x.u.av_frame_alloc();
            if (!f) return false;
            if (picture) {
                f->format = spec.pixels;
                f->width = padded_w;
                f->height = padded_h;
            } else {
                f->format = spec.samples;
                f->nb_samples = audio_frame;
                f->sample_rate = kRate;
                x.u.av_channel_layout_default(&f->ch_layout, 2);
            }
            return x.u.av_frame_get_buffer(f, 0) >= 0;
        };
        pictures.assign(kPictures, nullptr);
        sounds.assign(kSounds, nullptr);
        bool made = true;
        for (AVFrame *&f : pictures) made = made && make(f, true);
        for (AVFrame *&f : sounds) made = made && make(f, false);
        if (!made) return fail(snapshot::Say::OutOfMemory);
        free_pictures = pictures;
        free_sounds = sounds;
        return true;
    }

    // For H.264 and VP9, the frame in RGB and its conversion to YUV.
    bool open_converter() {
        if (spec.pixels != AV_PIX_FMT_YUV420P) return true;
        const Ffmpeg &x = ff();
        rgb = x.u.av_frame_alloc();
        if (!rgb) return fail(snapshot::Say::OutOfMemory);
        rgb->format = AV_PIX_FMT_0RGB32;
        rgb->width = padded_w;
        rgb->height = padded_h;
        if (x.u.av_frame_get_buffer(rgb, 0) < 0) return fail(snapshot::Say::OutOfMemory);
        // Its SIMD paths, as the ffmpeg command's, on bands of rows in
        // threads of its own: the same bytes on every run of a machine, for
        // any number of threads (SWS_BITEXACT's plain C took a fifth more).
        sws = x.s.sws_alloc_context();
        const bool set = sws && x.u.av_opt_set_int(sws, "srcw", padded_w, 0) >= 0 &&
                         x.u.av_opt_set_int(sws, "srch", padded_h, 0) >= 0 &&
                         x.u.av_opt_set_int(sws, "src_format", AV_PIX_FMT_0RGB32, 0) >= 0 &&
                         x.u.av_opt_set_int(sws, "dstw", padded_w, 0) >= 0 &&
                         x.u.av_opt_set_int(sws, "dsth", padded_h, 0) >= 0 &&
                         x.u.av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P, 0) >= 0 &&
                         x.u.av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                         // (On one core, one: when libswscale itself
                         // chooses one thread it leaks two frames.)
                         x.u.av_opt_set_int(sws, "threads", x.u.av_cpu_count() > 1 ? 0 : 1, 0) >= 0;
        if (!set || x.s.sws_init_context(sws, nullptr, nullptr) < 0) return fail(snapshot::Say::CannotConvertColours);
        return true;
    }

    bool write_header(Kind kind, bool seekable) {
        const Ffmpeg &x = ff();
        AVDictionary *options = nullptr;
        // A pipe gets a fragmented MP4, which needs no seeking back.
        if (kind == Kind::Mp4 && !seekable)
            x.u.av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        x.u.av_dict_set(&fmt->metadata, "title", snapshot::say(snapshot::Say::VideoTitle).c_str(), 0);
        const int r = x.f.avformat_write_header(fmt, &options);
        x.u.av_dict_free(&options);
        if (r < 0) return fail(snapshot::Say::CannotWriteHeader, r);
        header = true;
        return true;
    }

    bool audio(const float *in, int count) {
        AVFrame *af = take(free_sounds);
        if (!af) return false;
        af->nb_samples = count;
        if (spec.samples == AV_SAMPLE_FMT_FLTP) {
            auto *l = reinterpret_cast<float *>(af->data[0]), *r = reinterpret_cast<float *>(af->data[1]);
            for (int i = 0; i < count; ++i) l[i] = in[2 * i], r[i] = in[2 * i + 1];
        } else if (spec.samples == AV_SAMPLE_FMT_FLT) {
            std::memcpy(af->data[0], in, sizeof(float) * 2 * static_cast<std::size_t>(count));
        } else {
            // Quantised once, as libsndfile makes the WAV's 16-bit samples.
            auto *d = reinterpret_cast<std::int16_t *>(af->data[0]);
            for (int i = 0; i < 2 * count; ++i) d[i] = static_cast<std::int16_t>(std::lrintf(in[i] * 32767.0f));
        }
        af->pts = samples;
        samples += count;
        give({af, false});
        return !failed;
    }
};

VideoWriter::VideoWriter(std::FILE *out, Kind kind, int width, int height, int scale, long delay_ms, bool seekable)
    : w_(new Writer) {
    Writer &w = *w_;
    if (!ff().found()) {
        w.fail(ff().why().c_str());
        return;
    }
    w.spec = spec(kind);
    w.width = width, w.height = height, w.scale = scale;
    w.padded_w = w.spec.even ? (width * scale + 1) / 2 * 2 : width * scale;
    w.padded_h = w.spec.even ? (height * scale + 1) / 2 * 2 : height * scale;
    if (w.open_container(out, seekable) && w.open_video(kind, delay_ms) && w.open_sound(kind) && w.make_frames() &&
        w.open_converter() && w.write_header(kind, seekable))
        w.encoder = std::thread([&w] { w.encode(); });
}

VideoWriter::~VideoWriter() {
    Writer &w = *w_;
    w.stop();
    const Ffmpeg &x = ff();
    if (x.found()) {
        if (w.sws) x.s.sws_freeContext(w.sws);
        if (w.rgb) x.u.av_frame_free(&w.rgb);
        for (AVFrame *&f : w.pictures)
            if (f) x.u.av_frame_free(&f);
        for (AVFrame *&f : w.sounds)
            if (f) x.u.av_frame_free(&f);
        if (w.packet) x.c.av_packet_free(&w.packet);
        if (w.vc) x.c.avcodec_free_context(&w.vc);
        if (w.ac) x.c.avcodec_free_context(&w.ac);
        if (w.fmt) x.f.avformat_free_context(w.fmt);
        if (w.io) {
            x.u.av_free(w.io->buffer);
            x.f.avio_context_free(&w.io);
        }
    }
    delete w_;
}

bool VideoWriter::ok() const { return w_->header && !w_->failed; }
const std::string &VideoWriter::error() const { return w_->error; }

bool VideoWriter::frame(const std::uint32_t *rgb) {
    Writer &w = *w_;
    if (!ok()) return false;
    const Ffmpeg &x = ff();
    AVFrame *picture = w.take(w.free_pictures);
    if (!picture) return false;
    // Every pixel as a scale x scale block, and black in the padding.
    AVFrame *into = w.sws ? w.rgb : picture;
    if (x.u.av_frame_make_writable(into) < 0) return w.fail(snapshot::Say::OutOfMemory);
    const int n = w.scale, tall = w.height * n;
    const std::size_t row = sizeof(std::uint32_t) * static_cast<std::size_t>(w.width) * n;
    const std::size_t pad = sizeof(std::uint32_t) * static_cast<std::size_t>(w.padded_w - w.width * n);
    for (int y = 0; y < w.padded_h; ++y) {
        std::uint8_t *to = into->data[0] + static_cast<std::ptrdiff_t>(y) * into->linesize[0];
        if (y >= tall) {
            std::memset(to, 0, row + pad);
        } else if (y % n) {
            std::memcpy(to, to - into->linesize[0], row + pad);
        } else {
            const std::uint32_t *from = rgb + static_cast<std::size_t>(y / n) * w.width;
            auto *px = reinterpret_cast<std::uint32_t *>(to);
            for (int i = 0; i < w.width; ++i)
                for (int k = 0; k < n; ++k) *px++ = from[i];
            std::memset(to + row, 0, pad);
        }
    }
    if (w.sws) {
        const int r = x.s.sws_scale_frame(w.sws, picture, w.rgb);
        if (r < 0) return w.fail(snapshot::Say::CannotConvertColours, r);
    }
    picture->pts = w.frames++;
    w.give({picture, true});
    return ok();
}

bool VideoWriter::sound(const float *samples, std::size_t frames) {
    Writer &w = *w_;
    if (!ok()) return false;
    w.pending.insert(w.pending.end(), samples, samples + 2 * frames);
    const std::size_t whole = static_cast<std::size_t>(w.audio_frame);
    std::size_t done = 0;
    while (w.pending.size() - done >= 2 * whole) {
        if (!w.audio(w.pending.data() + done, w.audio_frame)) return false;
        done += 2 * whole;
    }
    w.pending.erase(w.pending.begin(), w.pending.begin() + static_cast<std::ptrdiff_t>(done));
    return true;
}

bool VideoWriter::finish() {
    Writer &w = *w_;
    if (!ok()) return false;
    const Ffmpeg &x = ff();
    if (!w.pending.empty() && !w.audio(w.pending.data(), static_cast<int>(w.pending.size() / 2))) return false;
    w.pending.clear();
    // The rest on this thread, once the encoding thread is done.
    w.stop();
    if (!ok()) return false;
    if (!w.drain(w.vc, w.vs, nullptr) || !w.drain(w.ac, w.as, nullptr)) return false;
    const int r = x.f.av_write_trailer(w.fmt);
    x.f.avio_flush(w.io);
    if (w.io->error < 0) return w.fail(std::string(), w.io->error);
    if (r < 0) return w.fail(snapshot::Say::CannotFinish, r);
    return true;
}

}  // namespace video
