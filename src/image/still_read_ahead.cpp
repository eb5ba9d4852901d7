/*
 * Reads JPEG and BMP stills on helper threads before they are asked for, scales them to the view's
 * placement and holds them within a byte budget. Want sets the list in reading order, each helper
 * in Loop takes the first Wanted entry, and Take hands a finished picture over once the file's
 * stamp still matches. Entries, spares and the placement are shared under one mutex, which is let
 * go while a file is read or rows are scaled; State::Reading then keeps the entry's picture to its
 * helper. Keep and Recycle give pictures and pixel blocks back for later use.
 */
#include "image/still_read_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/message_sink.h"
#include "base/picture_budget.h"
#include "base/regular_file.h"
#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "image/jpeg_work.h"

namespace {

// Tells whether a read had anything to say: such a read is not handed out.
class QuietSink : public MessageSink {
public:
    // The text is dropped: Read needs only the fact that something was said, and fails the member
    // for it.
    void ShowMessage(const std::string&, MessageIcon, const std::string&) override { said = true; }
    bool said = false;
};

// The seconds are widened before the multiplication, so it is done in 64 bits: 2 s and 5 ns give
// 2000000005.
std::int64_t Nanoseconds(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The picture size a JPEG file's frame header names, read from its first
// megabyte at most; false unless it fits the picture budget.
bool JpegSize(const std::string& path, std::int64_t& width, std::int64_t& height) {
    std::FILE* file = OpenRegularFile(path, "rb");
    if (file == nullptr)
        return false;
    JpegWorkCounter counter;
    std::uint8_t chunk[1 << 14];
    std::size_t total = 0;
    // Stops as soon as the width is known, so a large file costs only its beginning. 64 full
    // chunks of 16384 bytes reach the limit.
    while (counter.Width() == 0 && !counter.Done() && total < (std::size_t{1} << 20)) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0)
            break;
        total += n;
        counter.Feed(chunk, n);
    }
    std::fclose(file);
    width = counter.Width();
    height = counter.Height();
    return FitsPictureBudget(width, height, 3);
}

// The picture size a BMP file's info header names, as BmpReader reads it:
// 32-bit sizes at offsets 18 and 22 whatever the header's size (it reads an
// old 12-byte header's 16-bit sizes and the fields after them as one 32-bit
// width); false unless it fits the picture budget (each side may name up to
// 2^31 pixels).
bool BmpSize(const std::string& path, std::int64_t& width, std::int64_t& height) {
    std::FILE* file = OpenRegularFile(path, "rb");
    if (file == nullptr)
        return false;
    std::uint8_t h[26] = {};
    const bool read = std::fread(h, 1, sizeof h, file) == sizeof h;
    std::fclose(file);
    if (!read || h[0] != 'B' || h[1] != 'M')
        return false;
    // Little-endian whatever the machine: the bytes 80 02 00 00 give 0x280, which is 640.
    auto u32 = [&](int at) {
        return std::uint32_t{h[at]} | std::uint32_t{h[at + 1]} << 8 |
               std::uint32_t{h[at + 2]} << 16 | std::uint32_t{h[at + 3]} << 24;
    };
    // The cast to 32 signed bits brings out a negative height, which marks a BMP stored top row
    // first: 0xFFFFFF38 becomes -200, then 200. Held in 64 bits, even -2^31 can be negated without
    // overflow.
    width = static_cast<std::int32_t>(u32(18));
    height = static_cast<std::int32_t>(u32(22));
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    return FitsPictureBudget(width, height, 3);
}

}  // namespace

// Only regular files get a stamp. The change time is taken beside the modification time because a
// program can set the latter back after rewriting a file.
bool StampFile(const std::string& path, FileStamp& stamp) {
    struct stat s;
    if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    stamp.device = static_cast<std::uint64_t>(s.st_dev);
    stamp.inode = static_cast<std::uint64_t>(s.st_ino);
    stamp.size = static_cast<std::int64_t>(s.st_size);
    stamp.modifiedNs = Nanoseconds(s.st_mtim);
    stamp.changedNs = Nanoseconds(s.st_ctim);
    return true;
}

// Sizes count only while there is a block, so a picture whose pixels were moved out weighs nothing
// for them. Rows have no padding: 640 x 480 takes 921600 bytes. The scaled rows count by capacity,
// which is what stays allocated.
std::size_t StillPicture::Bytes() const {
    const std::size_t own =
        pixels ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 : 0;
    return own + scaled.rows.capacity();
}

StillReadAhead::StillReadAhead(std::int64_t budgetBytes) : m_budget(budgetBytes) {}

StillReadAhead::~StillReadAhead() {
    {
        // Set under the mutex, so that a helper between testing its condition and going to sleep
        // cannot miss it. A read under way is finished before its thread can be joined.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

// Does nothing once there are helpers. m_threads is changed without the mutex, so Want, which
// calls this, must not run on two threads at once.
bool StillReadAhead::Start() {
    if (!m_threads.empty())
        return true;
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left to the caller: 8 cores give 7 readers, or kMostReaders if that is less. An
    // unknown count, reported as 0, gives one.
    const int readers = std::clamp(cores > 1 ? static_cast<int>(cores) - 1 : 1, 1, kMostReaders);
    try {
        for (int i = 0; i < readers; ++i)
            m_threads.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
        // The threads started so far serve.
    }
    return !m_threads.empty();
}

// After a list of A, B, C, wanting B, C, D keeps what was read of B and C, drops A and adds D as
// Wanted. The order given is the order of reading.
bool StillReadAhead::Want(const std::vector<Member>& members, const PicturePlacement& at) {
    if (!Start())
        return false;
    int toRead = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<EntryPtr> wanted;
        for (const Member& m : members) {
            EntryPtr e = Find(m.path, m.kind);
            if (e == nullptr) {
                e = std::make_shared<Entry>();
                e->path = m.path;
                e->kind = m.kind;
            } else {
                // Once only, the first time it is named.
                m_entries.erase(std::find(m_entries.begin(), m_entries.end(), e));
            }
            wanted.push_back(std::move(e));
        }
        DropAllBut(wanted);
        m_entries = std::move(wanted);
        m_at = at;
        // Those read at another placement are scaled again, those refused
        // for want of room tried again.
        for (const EntryPtr& e : m_entries) {
            // A Ready picture scaled for another placement turns Wanted here and so is counted in
            // toRead below.
            if (e->state == State::Ready)
                Done(*e);
            // Only a lack of room is worth another try, since dropping members may have made some.
            // Any other failure stands as long as the member stays listed.
            if (e->state == State::Failed && e->refused) {
                e->refused = false;
                e->state = State::Wanted;
            }
            toRead += e->state == State::Wanted ? 1 : 0;
        }
    }
    // As many helpers woken as there are members to read (most often one a
    // step): each woken helper may take the core of the step's own thread.
    for (int i = 0; i < toRead; ++i)
        m_wake.notify_one();
    return true;
}

// Waits only for a read already begun. A member still waiting for its first read is taken off the
// list and false returned at once, so no helper starts on it after the caller has turned to it.
bool StillReadAhead::Take(const std::string& path, StillKind kind, StillPicture& picture) {
    std::unique_lock<std::mutex> lock(m_mutex);
    EntryPtr e = Find(path, kind);
    if (e == nullptr)
        return false;
    // The wait lets the mutex go, and the entry may be dropped from the list meanwhile; the shared
    // pointer held here keeps it alive. A dropped read ends as Failed.
    m_done.wait(lock, [&] { return e->state != State::Reading; });
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), e), m_entries.end());
    // Read, and maybe waiting to be scaled again: handed out as it is.
    const bool read = e->state == State::Ready || (e->state == State::Wanted && e->rescale);
    if (!read)
        return false;  // not read, or not to be handed out
    FileStamp now;
    if (!StampFile(path, now) || !(now == e->stamp)) {
        Forget(e);
        return false;  // changed since it was read
    }
    // The picture may still be scaled for an earlier placement, so scaledAt tells what its scaled
    // rows are good for.
    picture = std::move(e->picture);
    m_takenStamp = e->stamp;
    ++m_taken;
    return true;
}

void StillReadAhead::Keep(const std::string& path, StillKind kind, const FileStamp& stamp,
                          StillPicture picture) {
    if (!picture.pixels)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A picture without room is let go silently; keeping one is never promised.
    if (Held() + static_cast<std::int64_t>(picture.Bytes()) > m_budget)
        return;
    if (EntryPtr old = Find(path, kind)) {
        if (old->state == State::Reading)
            return;  // the read under way stands for it
        m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), old), m_entries.end());
    }
    auto e = std::make_shared<Entry>();
    e->path = path;
    e->kind = kind;
    e->state = State::Ready;
    e->stamp = stamp;
    e->picture = std::move(picture);
    // Ready whatever placement it was scaled for: the next Want either sends it to be scaled again
    // or, when it does not name it, drops it. The stamp is not checked here but in Take.
    m_entries.push_back(std::move(e));
}

void StillReadAhead::Recycle(PixelBlock block, std::size_t bytes) {
    if (!block || bytes % 3 != 0)
        return;
    StillPicture spare;
    spare.pixels = std::move(block);
    // The block is described as one long row, 921600 bytes as 307200 x 1. Loop compares only the
    // product of the sides, so it can serve a 640 x 480 picture.
    spare.width = static_cast<int>(bytes / 3);
    spare.height = 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    Spare(std::move(spare));
}

// Called with m_mutex held. A picture not taken is freed on return, so callers need not look at
// the outcome.
void StillReadAhead::Spare(StillPicture picture) {
    if (!picture.pixels || m_free.size() >= kMostSpare ||
        Held() + static_cast<std::int64_t>(picture.Bytes()) > m_budget)
        return;
    m_free.push_back(std::move(picture));
}

void StillReadAhead::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Does not wait for reads under way: they are marked dropped and end on their own. The spares
    // are cleared last because dropping entries adds to them.
    DropAllBut({});
    m_entries.clear();
    m_free.clear();
}

void StillReadAhead::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] {
        // m_reading also counts reads of dropped entries, which m_entries no longer shows.
        if (m_reading > 0)
            return false;
        return m_threads.empty() ||
               std::none_of(m_entries.begin(), m_entries.end(),
                            [](const EntryPtr& e) { return e->state == State::Wanted; });
    });
}

std::int64_t StillReadAhead::HeldBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Held();
}

void StillReadAhead::SetBeforeRead(std::function<void(const std::string&)> before) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_beforeRead = std::move(before);
}

StillReadAhead::EntryPtr StillReadAhead::Find(const std::string& path, StillKind kind) {
    for (const EntryPtr& e : m_entries) {
        if (e->path == path && e->kind == kind && !e->dropped)
            return e;
    }
    return nullptr;
}

// Runs under m_mutex as part of the wait in Loop, which marks the entry Reading before letting go,
// so two helpers cannot take the same one.
StillReadAhead::EntryPtr StillReadAhead::NextToRead() {
    for (const EntryPtr& e : m_entries) {
        if (e->state == State::Wanted)
            return e;
    }
    return nullptr;
}

void StillReadAhead::Forget(const EntryPtr& e) {
    if (e->state == State::Reading) {
        e->dropped = true;  // its reader lets it go
        return;
    }
    // The picture is moved out before Spare adds up what is held, so its bytes are not counted
    // both in the entry and as a spare.
    Spare(std::move(e->picture));
    e->picture = StillPicture{};
    e->state = State::Failed;
}

// Leaves m_entries itself alone: both callers replace or clear it right after. Entries still being
// read move to m_dropped, so that their reserved bytes stay in the budget until their helper is
// done.
void StillReadAhead::DropAllBut(const std::vector<EntryPtr>& kept) {
    for (const EntryPtr& e : m_entries) {
        if (std::find(kept.begin(), kept.end(), e) != kept.end())
            continue;
        Forget(e);
        if (e->dropped)
            m_dropped.push_back(e);
    }
}

std::int64_t StillReadAhead::Held() const {
    std::int64_t bytes = 0;
    // A picture being read is written without the mutex, so its own size must not be looked at;
    // the reserved figure stands in.
    for (const EntryPtr& e : m_entries)
        bytes += e->state == State::Reading ? e->reserved
                                            : static_cast<std::int64_t>(e->picture.Bytes());
    for (const EntryPtr& e : m_dropped)
        bytes += e->reserved;
    for (const StillPicture& f : m_free)
        bytes += static_cast<std::int64_t>(f.Bytes());
    return bytes;
}

// Under m_mutex. If the placement changed during a read, the entry goes round again for scaling
// alone. No wake is needed: Want wakes helpers itself, and a helper calling this searches the list
// next.
void StillReadAhead::Done(Entry& e) {
    if (m_at.scale > 0 && !(e.picture.scaledAt == m_at)) {
        e.rescale = true;
        e.state = State::Wanted;
    } else {
        e.state = State::Ready;
    }
}

// Works from the pixels already held, without reading the file again; a changed stamp fails it, as
// those pixels are then out of date. Runs without the mutex while the entry is Reading.
bool StillReadAhead::Rescale(Entry& e, const PicturePlacement& at, PictureScaler& scaler) {
    FileStamp now;
    if (!StampFile(e.path, now) || !(now == e.stamp))
        return false;
    StillPicture& p = e.picture;
    scaler.Scale(PictureRows{p.pixels.get(), p.width, p.height, p.width * 3, 0}, at, p.scaled);
    p.scaledAt = at;
    return true;
}

void StillReadAhead::Loop() {
    RecycledPixels recycled;
    PictureScaler scaler(1);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        EntryPtr e;
        m_wake.wait(lock, [&] { return m_quit || (e = NextToRead()) != nullptr; });
        if (m_quit)
            return;
        // Counted against the budget before anything is read: the size its
        // header names, the scaled rows at most the client area's.
        const std::string path = e->path;
        const StillKind kind = e->kind;
        // Copied under the mutex, as Want may change m_at during the read; Done compares the two
        // afterwards.
        const PicturePlacement at = m_at;
        e->state = State::Reading;
        ++m_reading;
        if (e->rescale) {
            e->rescale = false;
            e->reserved = static_cast<std::int64_t>(e->picture.Bytes());
            lock.unlock();
            const bool ok = Rescale(*e, at, scaler);
            lock.lock();
            --m_reading;
            e->reserved = 0;
            if (!ok || e->dropped) {
                Spare(std::move(e->picture));
                e->picture = StillPicture{};
                e->state = State::Failed;
            } else {
                Done(*e);
            }
            if (e->dropped)
                m_dropped.erase(std::remove(m_dropped.begin(), m_dropped.end(), e),
                                m_dropped.end());
            m_done.notify_all();
            continue;
        }
        lock.unlock();
        std::int64_t w = 0, h = 0;
        const bool sized = kind == StillKind::Jpeg ? JpegSize(path, w, h) : BmpSize(path, w, h);
        lock.lock();
        // For a 4000 x 3000 picture and a 1920 x 1080 client area, 36000000 bytes of pixels and
        // 8294400 of scaled rows are asked for, 44294400 together.
        const std::int64_t scaledBytes =
            at.scale > 0 ? std::int64_t{at.client.Width()} * at.client.Height() * 4 : 0;
        // Sized within the picture budget: the product cannot overflow.
        const std::int64_t own = sized ? w * h * 3 : 0;
        const std::int64_t bytes = own + scaledBytes;
        // A block of its size, if one was given back: no longer held as a
        // spare once read into, so not counted twice.
        auto spare = std::find_if(m_free.begin(), m_free.end(), [&](const StillPicture& f) {
            return std::int64_t{f.width} * f.height * 3 == own;
        });
        const std::int64_t spareBytes =
            spare != m_free.end() ? static_cast<std::int64_t>(spare->Bytes()) : 0;
        // With a budget of 100, 70 held including a matching spare of 30, and 40 needed, 70 - 30 +
        // 40 = 80 fits, where 110 would have been refused.
        const bool fits = Held() - spareBytes + bytes <= m_budget;
        // The entry may have been dropped while the header was read without the mutex.
        bool ok = sized && !e->dropped && fits;
        e->refused = sized && !e->dropped && !fits;
        if (ok) {
            e->reserved = bytes;
            if (spare != m_free.end()) {
                recycled.Keep(std::move(spare->pixels), static_cast<std::size_t>(own));
                e->picture.scaled.rows = std::move(spare->scaled.rows);
                // The last spare fills the gap, as their order does not matter; the test avoids
                // moving a picture onto itself.
                if (spare != m_free.end() - 1)
                    *spare = std::move(m_free.back());
                m_free.pop_back();
            }
            // Copied under the mutex and called without it, so the hook can be replaced meanwhile
            // and may hold this helper without blocking the others.
            const auto before = m_beforeRead;
            lock.unlock();
            if (before)
                before(path);
            ok = Read(*e, at, recycled, scaler);
            // Only the size counted is held: a reader that made another
            // one of the header leaves the member to the caller.
            ok = ok && std::int64_t{e->picture.width} * e->picture.height * 3 == own;
            lock.lock();
        }
        --m_reading;
        // Cleared before Spare, which counts what is held: the entry is still Reading, and its
        // reservation would weigh beside the block given back.
        e->reserved = 0;
        if (!ok || e->dropped) {
            e->picture.scaledAt = PicturePlacement{0.0, 0.0, 0.0, Rect{}};
            Spare(std::move(e->picture));
            e->picture = StillPicture{};
            e->state = State::Failed;
        } else {
            Done(*e);  // Ready, or to be scaled anew
        }
        if (e->dropped)
            m_dropped.erase(std::remove(m_dropped.begin(), m_dropped.end(), e), m_dropped.end());
        // Wakes a Take waiting for this member as well as WaitUntilIdle; each tests its own
        // condition again.
        m_done.notify_all();
    }
}

bool StillReadAhead::Read(Entry& e, const PicturePlacement& at, RecycledPixels& recycled,
                          PictureScaler& scaler) {
    FileStamp before;
    if (!StampFile(e.path, before))
        return false;
    QuietSink sink;
    StillPicture& p = e.picture;
    if (e.kind == StillKind::Jpeg) {
        std::string libraryError;
        p.pixels = ReadJpegAsDib(e.path, p.width, p.height, sink, &recycled, &libraryError);
        if (!libraryError.empty())
            sink.said = true;
    } else {
        BmpReader reader;
        p.pixels = reader.ReadBmpAsDib(e.path, p.width, p.height, sink, &recycled);
    }
    recycled.Release();
    FileStamp after;
    // Equal stamps before and after the read show no change in between. A picture that came with a
    // message or a library error is refused even if it has pixels.
    if (!p.pixels || sink.said || !StampFile(e.path, after) || !(after == before))
        return false;
    e.stamp = before;
    if (at.scale > 0) {
        scaler.Scale(PictureRows{p.pixels.get(), p.width, p.height, p.width * 3, 0}, at, p.scaled);
        p.scaledAt = at;
    }
    return true;
}
