#include "image/film_packet_scan.h"

#include "base/regular_file.h"
#include "image/film_declared_index.h"
#include "image/film_read_bound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

// Demuxers of films that live in one file.
constexpr const char* kFilmDemuxers =
    "mov,mp4,matroska,webm,avi,mpegts,mpeg,flv,ogg,asf,mxf,dv,nut,ivf,obu,h264,hevc,m4v,mjpeg";

}  // namespace

bool OpenAnyFilmInput(AVFormatContext** format, const std::string& path, FilmReadBound* bound) {
    *format = nullptr;
    if (!IsRegularFile(path))
        return false;  // a folder, a device or a pipe: never waited on
    // Tables that declare more than a film may have are refused before the
    // demuxer makes an index entry for each declared picture.
    if (!DeclaredIndexFits(path, static_cast<std::int64_t>(kMaxFilmPackets)))
        return false;
    if (bound != nullptr) {
        // The file takes the context's interrupt callback when it is opened.
        *format = avformat_alloc_context();
        if (*format == nullptr)
            return false;
        bound->Attach(*format);
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFilmDemuxers, 0);
    const std::string url = "file:" + path;
    const int rc = avformat_open_input(format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        *format = nullptr;
        return false;
    }
    return true;
}

bool ScanPacketStamps(const std::string& path, int stream, std::vector<PacketStamp>& packets,
                      std::size_t maxPackets, std::int64_t* bytesRead) {
    packets.clear();
    if (bytesRead != nullptr)
        *bytesRead = 0;
    FilmReadBound bound;
    AVFormatContext* format = nullptr;
    if (!OpenAnyFilmInput(&format, path, &bound))
        return false;
    bound.Rearm();
    bool ok = stream >= 0 && static_cast<unsigned>(stream) < format->nb_streams;
    if (ok) {
        // Only the video stream is read: the others' packets are skipped.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != stream)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    AVPacket* packet = ok ? av_packet_alloc() : nullptr;
    ok = ok && packet != nullptr;
    while (ok && av_read_frame(format, packet) >= 0) {
        bound.Packet(packet);
        if (packet->stream_index == stream) {
            if (packets.size() >= maxPackets) {
                ok = false;
            } else {
                PacketStamp p;
                p.hasPts = packet->pts != AV_NOPTS_VALUE;
                p.hasDts = packet->dts != AV_NOPTS_VALUE;
                p.pts = p.hasPts ? packet->pts : 0;
                p.dts = p.hasDts ? packet->dts : 0;
                p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                p.discard = (packet->flags & AV_PKT_FLAG_DISCARD) != 0;
                packets.push_back(p);
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (bytesRead != nullptr && format->pb != nullptr)
        *bytesRead = format->pb->bytes_read;
    avformat_close_input(&format);
    return ok;
}
