// The packet table of a film's stream for the numbering by presentation
// timestamp (film_timeline.h): from the container's own index
// (film_container_index.h), or read without decoding by a demuxer of its own
// on a helper thread while the film is already shown (FilmScan), so the one
// it is decoded with stays put; for Matroska a walk of the block heads
// beside it (film_matroska_walk.h) gives the whole table far sooner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/film_timeline.h"
#include "image/frame_rate.h"

// Pictures a film may have for it to be numbered: a million (more than nine
// hours at 30 frames a second, over an hour at 240), so that the table of a
// hostile file stays within some tens of megabytes.
inline constexpr std::size_t kMaxFilmPackets = std::size_t{1} << 20;

struct AVFormatContext;

// Opens the film at `path` (as the user chose it) for any container: only a
// regular file, read through FFmpeg's file protocol alone (a name is never a
// URL), by a demuxer of films held in one file (never a playlist or a list
// of other files to read). False when it cannot be opened so.
// `bound` (when given) watches its reads from the start, the header's too
// (its stop flag gives the opening up as soon as it is set): Rearm it once
// the streams are probed.
class FilmReadBound;
bool OpenAnyFilmInput(AVFormatContext** format, const std::string& path,
                      FilmReadBound* bound = nullptr);

// The packets of stream `stream` of the film at `path`, in demuxer order.
// False when the file cannot be read again or has more than `maxPackets`.
// The scan ends at the end of the file, or a little past the last packet
// where only junk follows (film_read_bound.h). `bytesRead` (when given)
// receives the bytes it read.
bool ScanPacketStamps(const std::string& path, int stream, std::vector<PacketStamp>& packets,
                      std::size_t maxPackets = kMaxFilmPackets);
// The first `count` packets of stream `stream` (fewer when the film has
// fewer); false when the file cannot be read again.
bool FirstPacketStamps(const std::string& path, int stream, std::size_t count,
                       std::vector<PacketStamp>& packets);
// The first `count` packets (`first`), then those from a seek back to
// timestamp `tailFrom` to the film's end (`tail`, at most `maxTail` of
// them): to the packet at or before it (`anyPacket`: MP4 and MOV seek to
// any sample), else to the key frame at or before it. False when the file
// cannot be read again, the seek fails, the end is further than that or
// `stop` (when given) is set under way.
bool EdgePacketStamps(const std::string& path, int stream, std::size_t count,
                      std::int64_t tailFrom, std::size_t maxTail, std::vector<PacketStamp>& first,
                      std::vector<PacketStamp>& tail, bool anyPacket,
                      std::atomic<bool>* stop = nullptr);
// The same read from the open demuxer `format` of the caller's (an MP4 or
// MOV film, its other streams discarded), watched by `bound`: packets at or
// before `tailFrom`, any of them; then back to the packet at or before
// `backTo` (the film's first), also when the read failed.
class FilmReadBound;
bool EdgePacketStampsOf(AVFormatContext* format, FilmReadBound& bound, int stream,
                        std::size_t count, std::int64_t tailFrom, std::size_t maxTail,
                        std::int64_t backTo, std::vector<PacketStamp>& first,
                        std::vector<PacketStamp>& tail);

// The numbering of one film, shared by the threads that use it: the table is
// complete from the start (Adopt) or grows on a scanning thread (Start), and
// those who need a picture not yet numbered wait for just that far.
class FilmScan {
public:
    FilmScan() = default;
    ~FilmScan();
    FilmScan(const FilmScan&) = delete;
    FilmScan& operator=(const FilmScan&) = delete;

    // A complete table, from the container's index; false as Build.
    bool Adopt(const std::vector<PacketStamp>& packets);
    // Scans packets of stream `stream` of the film at `path` on a thread of
    // its own; false when no thread can be had. For a Matroska film the
    // blocks' heads are walked at once on a second thread (film_matroska_walk.h):
    // when the walk agrees with the demuxer's packets at both ends of the
    // film and with every packet the scan has read, its table is taken
    // whole and the scan stops.
    bool Start(const std::string& path, int stream, std::size_t maxPackets = kMaxFilmPackets,
               bool matroska = false);
    // Pictures are counted rather than numbered by timestamp (a film whose
    // stamps cannot be trusted): Count is the packets that give a picture,
    // whatever their stamps; the table is not kept. Before Start.
    void CountOnly() { m_countOnly = true; }
    // Stops a scan under way within a packet's time; what is numbered stays.
    void Stop();

    // Told when a wait on the caller's thread (WaitForPicture) has taken
    // about kNoticeAfter, and again with false when it is over.
    static constexpr int kNoticeAfterMs = 200;
    void SetWaitNotice(std::function<void(bool)> notice);

    // Waits until picture `number` is numbered or the table is complete;
    // false when the film has no such picture.
    bool WaitForPicture(int number) const;
    // The number of the picture with timestamp `pts` (waiting while the
    // table may still grow before it); -1 when none has it.
    int NumberOf(std::int64_t pts) const;
    // Pictures numbered so far; the film's own count once Complete.
    int Count() const;
    // The picture count once the whole table is read, -1 until then; Wait
    // waits for it (with the notice, as WaitForPicture).
    int FinalCount() const;
    int WaitForFinalCount() const;
    bool Complete() const;
    // The table could not be read to its end (a packet without a timestamp,
    // too many packets, a read error): the pictures numbered are all.
    bool Cut() const;

    void StartAt(std::int64_t firstPts);
    std::int64_t Timestamp(int number) const;
    int KeyCount() const;
    int KeyAtOrBefore(int number) const;
    std::int64_t KeyPts(int key) const;
    std::int64_t SeekTimestamp(int key) const;
    std::int64_t StartSeekTimestamp() const;
    bool DecodeForward(int target, int next, bool atEnd) const;
    // The table was taken whole from the walk of a Matroska film's blocks.
    bool Walked() const;
    // Bytes the scan read from the file, once it has ended (0 before).
    std::int64_t BytesRead() const { return m_bytesRead.load(); }
    // From the timestamps numbered so far (final once Complete).
    FrameRateInfo Rate(int timeBaseNum, int timeBaseDen) const;

private:
    void ScanLoop(std::string path, int stream, std::size_t maxPackets);
    void WalkLoop(std::string path, int stream, std::size_t maxPackets);
    // Waits until `ready` (called under m_mutex), telling the notice when
    // that takes long.
    void Wait(const std::function<bool()>& ready) const;
    // Under m_mutex: pictures numbered (or counted) so far.
    int Numbered() const;
    // Under m_mutex: the table ends here.
    void EndTable(bool cut);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_grown;
    PresentationIndex m_table;  // under m_mutex
    bool m_complete = false;
    bool m_cut = false;
    bool m_countOnly = false;
    int m_pictures = 0;  // packets not cut away, when counting only (under m_mutex)
    mutable bool m_rateFinal = false;
    mutable FrameRateInfo m_rate;
    std::function<void(bool)> m_notice;
    // Closing stops both; each stops alone once the other's table is whole.
    std::atomic<bool> m_scanStop{false};
    std::atomic<bool> m_walkStop{false};
    std::atomic<std::int64_t> m_bytesRead{0};
    // While a walk may still be taken: every packet the scan gave the table.
    bool m_walking = false;
    bool m_walked = false;
    std::vector<PacketStamp> m_scanned;
    bool m_started = false;  // StartAt was told
    std::int64_t m_firstPts = 0;
    std::thread m_thread;
    std::thread m_walker;
};
