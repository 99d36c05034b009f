// video.cpp - the video writer over FFmpeg's libraries.
#include "video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "lazy.h"

namespace video {
namespace {

#define AVUTIL_CALLS(X) \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_dict_set) X(av_dict_free) \
    X(av_malloc) X(av_free) X(av_channel_layout_default) X(av_opt_set) X(av_opt_set_int) X(av_strerror) \
    X(av_log_set_level) X(av_cpu_count)
#define AVCODEC_CALLS(X) \
    X(avcodec_find_encoder_by_name) X(avcodec_alloc_context3) X(avcodec_open2) X(avcodec_free_context) \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) \
    X(avcodec_parameters_from_context)
#define AVFORMAT_CALLS(X) \
    X(avformat_alloc_output_context2) X(avformat_new_stream) X(avformat_write_header) X(av_interleaved_write_frame) \
    X(av_write_trailer) X(avformat_free_context) X(avio_alloc_context) X(avio_context_free) X(avio_flush)
#define SWSCALE_CALLS(X) X(sws_alloc_context) X(sws_init_context) X(sws_scale_frame) X(sws_freeContext)

struct Avutil {
    LazyLibrary library{"libavutil.so.57"};
    bool found = true;
    AVUTIL_CALLS(LAZY_MEMBER)
    Avutil() { AVUTIL_CALLS(LAZY_FIND) }
};
struct Avcodec {
    LazyLibrary library{"libavcodec.so.59"};
    bool found = true;
    AVCODEC_CALLS(LAZY_MEMBER)
    Avcodec() { AVCODEC_CALLS(LAZY_FIND) }
};
struct Avformat {
    LazyLibrary library{"libavformat.so.59"};
    bool found = true;
    AVFORMAT_CALLS(LAZY_MEMBER)
    Avformat() { AVFORMAT_CALLS(LAZY_FIND) }
};
struct Swscale {
    LazyLibrary library{"libswscale.so.6"};
    bool found = true;
    SWSCALE_CALLS(LAZY_MEMBER)
    Swscale() { SWSCALE_CALLS(LAZY_FIND) }
};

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
    bool even;  // yuv420p: even sides
};

Spec spec(Kind k) {
    switch (k) {
        case Kind::Mp4: return {"mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLTP, true};
        case Kind::Webm: return {"webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLT, true};
        case Kind::Mkv: break;
    }
    return {"matroska", "ffv1", "flac", AV_PIX_FMT_0RGB32, AV_SAMPLE_FMT_S16, false};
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
            *why = std::string("FFmpeg has no ") + name + " encoder here";
            return false;
        }
    return true;
}

// What the encoding thread is handed, in order: a picture, a block of
// sound, or null for the end.
struct Job {
    AVFrame *frame;
    bool picture;
};

struct Writer {
    Spec spec{};
    int width = 0, height = 0, padded_w = 0, padded_h = 0;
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
    std::vector<AVFrame *> pictures, sounds;  // every frame made
    std::vector<AVFrame *> free_pictures, free_sounds;
    std::deque<Job> queue;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread encoder;

    bool fail(const char *what, int err = 0) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failed) {
            char text[128] = "";
            if (err) ff().u.av_strerror(err, text, sizeof text);
            // A write's failure is said as the system's reason alone.
            error = !*what ? std::string(text) : std::string(what) + (err ? std::string(": ") + text : "");
            failed = true;
        }
        changed.notify_all();
        return false;
    }

    // Every packet the encoder has ready (all of them, with null: the end).
    bool drain(AVCodecContext *c, AVStream *s, AVFrame *f) {
        const Ffmpeg &x = ff();
        int r = x.c.avcodec_send_frame(c, f);
        if (r < 0) return fail("cannot encode", r);
        for (;;) {
            r = x.c.avcodec_receive_packet(c, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return fail("cannot encode", r);
            x.c.av_packet_rescale_ts(packet, c->time_base, s->time_base);
            packet->stream_index = s->index;
            r = x.f.av_interleaved_write_frame(fmt, packet);
            if (r < 0) return fail("", r);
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
            fail("out of memory");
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

VideoWriter::VideoWriter(std::FILE *out, Kind kind, int width, int height, long delay_ms, bool seekable)
    : w_(new Writer) {
    Writer &w = *w_;
    const Ffmpeg &x = ff();
    if (!x.found()) {
        w.fail(x.why().c_str());
        return;
    }
    w.spec = spec(kind);
    w.width = width, w.height = height;
    w.padded_w = w.spec.even ? (width + 1) / 2 * 2 : width;
    w.padded_h = w.spec.even ? (height + 1) / 2 * 2 : height;
    if (x.f.avformat_alloc_output_context2(&w.fmt, nullptr, w.spec.muxer, nullptr) < 0 || !w.fmt) {
        w.fail("cannot make the container");
        return;
    }
    w.fmt->flags |= AVFMT_FLAG_BITEXACT;
    const int io_size = 1 << 16;
    auto *buffer = static_cast<unsigned char *>(x.u.av_malloc(io_size));
    w.io = x.f.avio_alloc_context(buffer, io_size, 1, out, nullptr, write_out, seekable ? seek_out : nullptr);
    if (!w.io) {
        w.fail("cannot make the output");
        return;
    }
    if (!seekable) w.io->seekable = 0;
    w.fmt->pb = w.io;

    // The picture.
    const AVCodec *vcodec = x.c.avcodec_find_encoder_by_name(w.spec.video);
    w.vc = vcodec ? x.c.avcodec_alloc_context3(vcodec) : nullptr;
    if (!w.vc) {
        w.fail("no video encoder");
        return;
    }
    w.vc->width = w.padded_w;
    w.vc->height = w.padded_h;
    w.vc->pix_fmt = w.spec.pixels;
    w.vc->time_base = AVRational{static_cast<int>(delay_ms), 1000};
    w.vc->framerate = AVRational{1000, static_cast<int>(delay_ms)};
    w.vc->flags |= AV_CODEC_FLAG_BITEXACT;
    // H.264's and VP9's bytes depend on how many threads encode: a fixed
    // four, so that they do not depend on the machine's cores (four encode
    // this small picture as fast as one a core, in less memory).
    w.vc->thread_count = kind == Kind::Mkv ? 0 : 4;
    if (w.spec.pixels == AV_PIX_FMT_YUV420P) {
        w.vc->colorspace = AVCOL_SPC_SMPTE170M;
        w.vc->color_primaries = AVCOL_PRI_SMPTE170M;
        w.vc->color_trc = AVCOL_TRC_SMPTE170M;
        w.vc->color_range = AVCOL_RANGE_MPEG;
    }
    if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) w.vc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (kind == Kind::Mp4) {
        // Thin lines on black, most of it still from frame to frame: the
        // colours' halved resolution holds every frame near 29 dB PSNR
        // whatever the rate factor, so a high one costs little; "faster"
        // and no tune gave the smallest file in less time than x264's
        // defaults (docs/figures.md).
        x.u.av_opt_set(w.vc->priv_data, "preset", "faster", 0);
        x.u.av_opt_set(w.vc->priv_data, "crf", "28", 0);
    } else if (kind == Kind::Webm) {
        x.u.av_opt_set(w.vc->priv_data, "deadline", "realtime", 0);
        x.u.av_opt_set(w.vc->priv_data, "cpu-used", "8", 0);
        x.u.av_opt_set(w.vc->priv_data, "crf", "30", 0);
        x.u.av_opt_set(w.vc->priv_data, "row-mt", "1", 0);
        w.vc->bit_rate = 0;
    }
    int r = x.c.avcodec_open2(w.vc, vcodec, nullptr);
    if (r < 0) {
        w.fail("cannot open the video encoder", r);
        return;
    }
    w.vs = x.f.avformat_new_stream(w.fmt, nullptr);
    if (!w.vs || x.c.avcodec_parameters_from_context(w.vs->codecpar, w.vc) < 0) {
        w.fail("cannot make the video stream");
        return;
    }
    w.vs->time_base = w.vc->time_base;
    w.vs->avg_frame_rate = w.vc->framerate;

    // The sound.
    const AVCodec *acodec = x.c.avcodec_find_encoder_by_name(w.spec.audio);
    w.ac = acodec ? x.c.avcodec_alloc_context3(acodec) : nullptr;
    if (!w.ac) {
        w.fail("no sound encoder");
        return;
    }
    w.ac->sample_rate = kRate;
    w.ac->sample_fmt = w.spec.samples;
    x.u.av_channel_layout_default(&w.ac->ch_layout, 2);
    w.ac->time_base = AVRational{1, static_cast<int>(kRate)};
    w.ac->flags |= AV_CODEC_FLAG_BITEXACT;
    if (kind != Kind::Mkv) w.ac->bit_rate = kind == Kind::Mp4 ? 160000 : 128000;
    if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) w.ac->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = x.c.avcodec_open2(w.ac, acodec, nullptr);
    if (r < 0) {
        w.fail("cannot open the sound encoder", r);
        return;
    }
    w.as = x.f.avformat_new_stream(w.fmt, nullptr);
    if (!w.as || x.c.avcodec_parameters_from_context(w.as->codecpar, w.ac) < 0) {
        w.fail("cannot make the sound stream");
        return;
    }
    w.as->time_base = w.ac->time_base;
    w.audio_frame = w.ac->frame_size > 0 ? w.ac->frame_size : 4096;

    w.packet = x.c.av_packet_alloc();
    if (!w.packet) {
        w.fail("out of memory");
        return;
    }
    auto frame = [&](AVFrame *&f, bool picture) {
        f = x.u.av_frame_alloc();
        if (!f) return false;
        if (picture) {
            f->format = w.spec.pixels;
            f->width = w.padded_w;
            f->height = w.padded_h;
        } else {
            f->format = w.spec.samples;
            f->nb_samples = w.audio_frame;
            f->sample_rate = kRate;
            x.u.av_channel_layout_default(&f->ch_layout, 2);
        }
        return x.u.av_frame_get_buffer(f, 0) >= 0;
    };
    w.pictures.assign(Writer::kPictures, nullptr);
    w.sounds.assign(Writer::kSounds, nullptr);
    bool made = true;
    for (AVFrame *&f : w.pictures) made = made && frame(f, true);
    for (AVFrame *&f : w.sounds) made = made && frame(f, false);
    if (!made) {
        w.fail("out of memory");
        return;
    }
    w.free_pictures = w.pictures;
    w.free_sounds = w.sounds;
    if (w.spec.pixels == AV_PIX_FMT_YUV420P) {
        w.rgb = x.u.av_frame_alloc();
        if (!w.rgb) {
            w.fail("out of memory");
            return;
        }
        w.rgb->format = AV_PIX_FMT_0RGB32;
        w.rgb->width = w.padded_w;
        w.rgb->height = w.padded_h;
        if (x.u.av_frame_get_buffer(w.rgb, 0) < 0) {
            w.fail("out of memory");
            return;
        }
        // Its SIMD paths, as the ffmpeg command's, on bands of rows in
        // threads of its own: the same bytes on every run of a machine, for
        // any number of threads (SWS_BITEXACT's plain C took a fifth more).
        w.sws = x.s.sws_alloc_context();
        const bool set = w.sws && x.u.av_opt_set_int(w.sws, "srcw", w.padded_w, 0) >= 0 &&
                         x.u.av_opt_set_int(w.sws, "srch", w.padded_h, 0) >= 0 &&
                         x.u.av_opt_set_int(w.sws, "src_format", AV_PIX_FMT_0RGB32, 0) >= 0 &&
                         x.u.av_opt_set_int(w.sws, "dstw", w.padded_w, 0) >= 0 &&
                         x.u.av_opt_set_int(w.sws, "dsth", w.padded_h, 0) >= 0 &&
                         x.u.av_opt_set_int(w.sws, "dst_format", AV_PIX_FMT_YUV420P, 0) >= 0 &&
                         x.u.av_opt_set_int(w.sws, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                         // (On one core, one: when libswscale itself
                         // chooses one thread it leaks two frames.)
                         x.u.av_opt_set_int(w.sws, "threads", x.u.av_cpu_count() > 1 ? 0 : 1, 0) >= 0;
        if (!set || x.s.sws_init_context(w.sws, nullptr, nullptr) < 0) {
            w.fail("cannot convert the colours");
            return;
        }
    }
    AVDictionary *options = nullptr;
    // A pipe gets a fragmented MP4, which needs no seeking back.
    if (kind == Kind::Mp4 && !seekable) x.u.av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    r = x.f.avformat_write_header(w.fmt, &options);
    x.u.av_dict_free(&options);
    if (r < 0) {
        w.fail("cannot write the header", r);
        return;
    }
    w.header = true;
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
    // The rows as given, and black in the padding.
    AVFrame *into = w.sws ? w.rgb : picture;
    if (x.u.av_frame_make_writable(into) < 0) return w.fail("out of memory");
    const std::size_t row = sizeof(std::uint32_t) * static_cast<std::size_t>(w.width);
    const std::size_t pad = sizeof(std::uint32_t) * static_cast<std::size_t>(w.padded_w - w.width);
    for (int y = 0; y < w.padded_h; ++y) {
        std::uint8_t *to = into->data[0] + static_cast<std::ptrdiff_t>(y) * into->linesize[0];
        if (y < w.height) {
            std::memcpy(to, rgb + static_cast<std::size_t>(y) * w.width, row);
            std::memset(to + row, 0, pad);
        } else {
            std::memset(to, 0, row + pad);
        }
    }
    if (w.sws) {
        const int r = x.s.sws_scale_frame(w.sws, picture, w.rgb);
        if (r < 0) return w.fail("cannot convert the colours", r);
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
    if (w.io->error < 0) return w.fail("", w.io->error);
    if (r < 0) return w.fail("cannot finish", r);
    return true;
}

}  // namespace video
