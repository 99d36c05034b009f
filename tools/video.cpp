// video.cpp - the video writer over FFmpeg's libraries.
#include "video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "lazy.h"

namespace video {
namespace {

#define AVUTIL_CALLS(X) \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_dict_set) X(av_dict_free) \
    X(av_malloc) X(av_free) X(av_channel_layout_default) X(av_opt_set) X(av_strerror) X(av_log_set_level)
#define AVCODEC_CALLS(X) \
    X(avcodec_find_encoder_by_name) X(avcodec_alloc_context3) X(avcodec_open2) X(avcodec_free_context) \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) \
    X(avcodec_parameters_from_context)
#define AVFORMAT_CALLS(X) \
    X(avformat_alloc_output_context2) X(avformat_new_stream) X(avformat_write_header) X(av_interleaved_write_frame) \
    X(av_write_trailer) X(avformat_free_context) X(avio_alloc_context) X(avio_context_free) X(avio_flush)
#define SWSCALE_CALLS(X) X(sws_getContext) X(sws_scale) X(sws_freeContext)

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
    return std::fwrite(buf, 1, static_cast<std::size_t>(size), f) == static_cast<std::size_t>(size) ? size : AVERROR(EIO);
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

struct Writer {
    Spec spec{};
    int width = 0, height = 0, padded_w = 0, padded_h = 0;
    AVFormatContext *fmt = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *vc = nullptr, *ac = nullptr;
    AVStream *vs = nullptr, *as = nullptr;
    AVFrame *vf = nullptr, *af = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *sws = nullptr;
    std::vector<std::uint32_t> rgb;  // a padded frame
    std::vector<float> pending;      // sound not yet a whole encoder frame
    std::int64_t frames = 0, samples = 0;
    int audio_frame = 0;
    bool header = false, failed = false;
    std::string error;

    bool fail(const char *what, int err = 0) {
        if (!failed) {
            char text[128] = "";
            if (err) ff().u.av_strerror(err, text, sizeof text);
            error = std::string(what) + (err ? std::string(": ") + text : "");
        }
        failed = true;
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
            if (r < 0) return fail("cannot write", r);
        }
    }

    bool audio(const float *in, int count) {
        if (ff().u.av_frame_make_writable(af) < 0) return fail("cannot make a sound frame");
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
        return drain(ac, as, af);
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
    w.rgb.assign(static_cast<std::size_t>(w.padded_w) * w.padded_h, 0);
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
    w.vc->thread_count = 0;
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
    w.vf = x.u.av_frame_alloc();
    w.af = x.u.av_frame_alloc();
    if (!w.packet || !w.vf || !w.af) {
        w.fail("out of memory");
        return;
    }
    w.vf->format = w.spec.pixels;
    w.vf->width = w.padded_w;
    w.vf->height = w.padded_h;
    w.af->format = w.spec.samples;
    w.af->nb_samples = w.audio_frame;
    w.af->sample_rate = kRate;
    x.u.av_channel_layout_default(&w.af->ch_layout, 2);
    if (x.u.av_frame_get_buffer(w.vf, 0) < 0 || x.u.av_frame_get_buffer(w.af, 0) < 0) {
        w.fail("out of memory");
        return;
    }
    if (w.spec.pixels == AV_PIX_FMT_YUV420P) {
        // (Its SIMD paths, as the ffmpeg command's: the same bytes on every
        // run of a machine; SWS_BITEXACT's plain C took a fifth of the time.)
        w.sws = x.s.sws_getContext(w.padded_w, w.padded_h, AV_PIX_FMT_0RGB32, w.padded_w, w.padded_h, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!w.sws) {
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
}

VideoWriter::~VideoWriter() {
    Writer &w = *w_;
    const Ffmpeg &x = ff();
    if (x.found()) {
        if (w.sws) x.s.sws_freeContext(w.sws);
        if (w.vf) x.u.av_frame_free(&w.vf);
        if (w.af) x.u.av_frame_free(&w.af);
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
    for (int y = 0; y < w.height; ++y)
        std::memcpy(&w.rgb[static_cast<std::size_t>(y) * w.padded_w], rgb + static_cast<std::size_t>(y) * w.width,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(w.width));
    if (x.u.av_frame_make_writable(w.vf) < 0) return w.fail("cannot make a picture");
    if (w.sws) {
        const std::uint8_t *src[1] = {reinterpret_cast<const std::uint8_t *>(w.rgb.data())};
        const int stride[1] = {w.padded_w * 4};
        x.s.sws_scale(w.sws, src, stride, 0, w.padded_h, w.vf->data, w.vf->linesize);
    } else {
        for (int y = 0; y < w.padded_h; ++y)
            std::memcpy(w.vf->data[0] + static_cast<std::ptrdiff_t>(y) * w.vf->linesize[0],
                        &w.rgb[static_cast<std::size_t>(y) * w.padded_w], 4 * static_cast<std::size_t>(w.padded_w));
    }
    w.vf->pts = w.frames++;
    return w.drain(w.vc, w.vs, w.vf);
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
    if (!w.drain(w.vc, w.vs, nullptr) || !w.drain(w.ac, w.as, nullptr)) return false;
    const int r = x.f.av_write_trailer(w.fmt);
    if (r < 0) return w.fail("cannot finish", r);
    x.f.avio_flush(w.io);
    if (w.io->error < 0) return w.fail("cannot write", w.io->error);
    return true;
}

}  // namespace video
