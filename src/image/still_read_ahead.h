// The read-ahead of a numbered picture sequence: while the user looks at one
// member, a few helper threads read the next ones (JPEG or BMP) and scale
// them as the view shows them, so that a step takes a picture that is
// already there, ready to draw.
//
// The one thing to know: a member read ahead is only ever handed out as the
// file now is. Its file's identity, size and modification and change times
// are taken before it is read and again when it is read, and checked once
// more when the member is taken; a file replaced, rewritten or removed in
// between is read anew by the caller. Likewise a read that had anything to
// say (a missing file, a warning, a refusal) is never handed out: the caller
// reads that member itself, and the user sees what the reader says.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/dib_image.h"
#include "image/picture_scaler.h"

// A file as it stood when it was looked at.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// False when `path` is no regular file (or cannot be looked at).
bool StampFile(const std::string& path, FileStamp& stamp);

enum class StillKind { Jpeg, Bmp };

// A member as the view holds it: bottom-up blue-green-red rows, unpadded,
// and those rows scaled to `scaledAt` when `scaled.at` is not empty.
struct StillPicture {
    PixelBlock pixels;
    int width = 0;
    int height = 0;
    PicturePlacement scaledAt{0.0, 0.0, 0.0, Rect{}};
    ScaledPart scaled;
    std::size_t Bytes() const;
};

class StillReadAhead {
public:
    // What the pictures held ahead may take at most, the scaled rows and the
    // blocks being read into included: a dozen 1080p members, four 4K ones;
    // a member that would not fit is not read ahead.
    static constexpr std::int64_t kBudgetBytes = std::int64_t{128} << 20;
    // Members read at once (each on a helper thread of its own): steps
    // straight after one another keep up with about four on a busy machine.
    static constexpr int kMostReaders = 4;
    // Pictures no longer wanted kept for reading into: a step drops one
    // and starts the read of one.
    static constexpr std::size_t kMostSpare = 2;

    explicit StillReadAhead(std::int64_t budgetBytes = kBudgetBytes);
    ~StillReadAhead();
    StillReadAhead(const StillReadAhead&) = delete;
    StillReadAhead& operator=(const StillReadAhead&) = delete;

    struct Member {
        std::string path;  // the name the file is opened under
        StillKind kind;
    };
    // The members wanted from now on, the most wanted first, scaled to `at`
    // (scale 0: not scaled). Members no longer wanted are dropped; members
    // still wanted and already read are kept. False when no helper thread
    // can be had (nothing is then read ahead).
    bool Want(const std::vector<Member>& members, const PicturePlacement& at);
    // Member `path` as its file now is, when it was read ahead whole and
    // without a word from its reader; waits while a helper is reading it. The
    // member is then no longer held. False otherwise: the caller reads it.
    bool Take(const std::string& path, StillKind kind, StillPicture& picture);
    // Holds `picture`, which the caller took from here as `path` (stamped
    // `stamp`), as read ahead: a step back to it takes it again. It is
    // dropped by the next Want unless wanted there.
    void Keep(const std::string& path, StillKind kind, const FileStamp& stamp,
              StillPicture picture);
    // A block the caller no longer needs, read into by a later read of its size.
    void Recycle(PixelBlock block, std::size_t bytes);
    // Drops everything held and wanted at once; reads under way end unseen.
    void Stop();
    // Waits until no helper reads and none has anything left to read (tests).
    void WaitUntilIdle();

    // The stamp of the member last taken (valid after a true Take).
    const FileStamp& TakenStamp() const { return m_takenStamp; }
    // Members taken, and bytes held now (tests and benchmarks).
    int Taken() const { return m_taken; }
    std::int64_t HeldBytes();
    // Called on the helper's thread before it reads `path`, once its bytes
    // are counted (tests: to hold a helper in the middle of a read).
    void SetBeforeRead(std::function<void(const std::string&)> before);

private:
    enum class State { Wanted, Reading, Ready, Failed };
    struct Entry {
        std::string path;
        StillKind kind = StillKind::Jpeg;
        State state = State::Wanted;
        bool dropped = false;  // Reading, and no longer wanted
        // Failed only for want of room: read when wanted again.
        bool refused = false;
        // Read already, to be scaled again: wanted at another placement.
        bool rescale = false;
        FileStamp stamp;
        std::int64_t reserved = 0;  // bytes counted for it while Reading
        StillPicture picture;       // when Ready
    };
    using EntryPtr = std::shared_ptr<Entry>;

    void Loop();
    // Reads `e` (Reading) outside the lock; false when it may not be handed out.
    bool Read(Entry& e, const PicturePlacement& at, RecycledPixels& recycled,
              PictureScaler& scaler);
    // Scales the picture of `e` (Reading, read already) again to `at`.
    static bool Rescale(Entry& e, const PicturePlacement& at, PictureScaler& scaler);
    // Under m_mutex: a read picture, ready unless wanted at another placement.
    void Done(Entry& e);
    // Under m_mutex.
    EntryPtr Find(const std::string& path, StillKind kind);
    EntryPtr NextToRead();
    void Forget(const EntryPtr& e);
    // Drops every entry of m_entries that is not in `kept`.
    void DropAllBut(const std::vector<EntryPtr>& kept);
    std::int64_t Held() const;
    bool Start();

    const std::int64_t m_budget;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // to the helpers: something to read, or quit
    std::condition_variable m_done;  // from the helpers: a read ended
    // ---- under m_mutex ----
    std::vector<EntryPtr> m_entries;  // the most wanted first
    // Dropped while Reading: their blocks count until their readers end.
    std::vector<EntryPtr> m_dropped;
    PicturePlacement m_at{0.0, 0.0, 0.0, Rect{}};
    // Pictures no longer wanted, their blocks and scaled rows read into
    // again (a fresh block costs a page fault every 4 KiB): kMostSpare.
    std::vector<StillPicture> m_free;
    void Spare(StillPicture picture);
    int m_reading = 0;
    bool m_quit = false;
    std::function<void(const std::string&)> m_beforeRead;

    // ---- the caller's thread ----
    std::vector<std::thread> m_threads;
    FileStamp m_takenStamp;
    int m_taken = 0;
};
