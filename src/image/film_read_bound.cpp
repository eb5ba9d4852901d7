/*
 * FFmpeg polls Interrupt during its reads, and a return of 1 aborts them; the other methods only
 * set what it weighs. Attach comes first, Rearm starts the bound, and Packet moves it on.
 */
#include "image/film_read_bound.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

void FilmReadBound::Attach(AVFormatContext* format) {
    m_format = format;
    m_stopped = false;
    m_suspended = true;
    m_furthest = 0;
    format->interrupt_callback.callback = &FilmReadBound::Interrupt;
    format->interrupt_callback.opaque = this;
}

void FilmReadBound::Rearm() {
    m_suspended = false;
    // May lower m_furthest, so after a seek back the budget counts from there.
    if (m_format != nullptr && m_format->pb != nullptr)
        m_furthest = avio_tell(m_format->pb);
}

void FilmReadBound::RearmAfterSeek(int stream, std::int64_t timestamp) {
    Rearm();
    if (m_format == nullptr || stream < 0 || static_cast<unsigned>(stream) >= m_format->nb_streams)
        return;
    AVStream* st = m_format->streams[stream];
    // Without AVSEEK_FLAG_ANY this finds the key frame at or before `timestamp`.
    const int entry = av_index_search_timestamp(st, timestamp, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* sought = entry >= 0 ? avformat_index_get_entry(st, entry) : nullptr;
    if (sought != nullptr && sought->pos >= 0)
        m_furthest = std::max(m_furthest, sought->pos);
}

void FilmReadBound::Packet(const AVPacket* packet) {
    std::int64_t end = -1;
    if (packet->pos >= 0)
        end = packet->pos + packet->size;
    else if (m_format->pb != nullptr)
        end = avio_tell(m_format->pb);
    // Interleaved packets may lie earlier in the file; they never pull the bound back.
    m_furthest = std::max(m_furthest, end);
}

int FilmReadBound::Interrupt(void* opaque) {
    auto* bound = static_cast<FilmReadBound*>(opaque);
    // Tested before m_suspended, so it also ends unbounded reads; m_stopped stays unchanged.
    if (bound->m_stopFlag != nullptr && bound->m_stopFlag->load())
        return 1;
    const AVIOContext* pb = bound->m_format->pb;
    // pos: the file position of the end of what the reader has buffered.
    if (bound->m_suspended || pb == nullptr || pb->pos - bound->m_furthest <= kBytesPastLastPacket)
        return 0;
    // With m_furthest at 100 MiB, reached once pos exceeds 132 MiB; only Attach clears it.
    bound->m_stopped = true;
    return 1;
}
