/*
 * Keeps the order in which a disc's tracks are played and turns places in it into sector ranges
 * for the drive. The build functions and EditProgram link the track records through `previous` and
 * `next`, with 0 ending the chain on both sides and OrderFirst, OrderLast and CurrentTrack
 * pointing into it. Play, search and the time sums follow these links through NextInOrder and
 * PreviousInOrder, so an order must be built before anything is played. Requests go to
 * CurrentDrive, and AudioBusy tells whether one is running.
 */
#include "cdplayer/play_order.h"

#include <utility>

#include "cdplayer/buttons.h"
#include "cdplayer/cdrom_layer.h"
#include "cdplayer/displays.h"
#include "cdplayer/player_state.h"
#include "cdplayer/track_list.h"

namespace {

constexpr uint32_t kSearchStep = 750;   // 10 seconds of sectors
constexpr uint32_t kScanLength = 750;

uint32_t shuffleState = 1;

// The excluded mark does not count in program order, where a track is in the chain only because it
// was picked.
bool playable(uint8_t t)
{
    return PlayMode == eProgram || (TrackOf(t).flags & eExcluded) == 0;
}

// Returns `t` itself when it is playable. To get past a track, callers therefore start from its
// `next` or `previous` link, not from the track. 0 means the chain has run out.
uint8_t walk(uint8_t t, bool forward)
{
    // A chain never holds more links than there are records; the guard keeps a damaged one from looping.
    for (int guard = 0; t != 0 && guard < kTrackRecords; ++guard) {
        if (playable(t))
            return t;
        t = forward ? TrackOf(t).next : TrackOf(t).previous;
    }
    return 0;
}

bool isData(uint8_t t) { return (TrackOf(t).flags & eDataTrack) != 0; }

void playRange(uint32_t start, uint32_t count)
{
    // A running play is ended completely first, so no resume point of it is left when the new
    // range starts.
    if (AudioBusy)
        StopPlay();
    PlayAudio(CurrentDrive, start, count);
}

}  // namespace

void SeedShuffle(uint16_t seed) { shuffleState = seed; }

int ShuffleRandom()
{
    // A linear congruential step modulo 2^32. The result is bits 16 to 30, a number from 0 to
    // 32767; from state 1 the first result is 346.
    shuffleState = shuffleState * 22695477u + 1u;
    return static_cast<int>((shuffleState >> 16) & 0x7FFF);
}

uint8_t NextInOrder(uint8_t track) { return walk(track, true); }

uint8_t PreviousInOrder(uint8_t track) { return walk(track, false); }

uint8_t BuildNormalOrder()
{
    if (FirstTrack == 0 || LastTrack < FirstTrack) {
        OrderFirst = OrderLast = CurrentTrack = 0;
        return 0;
    }
    for (unsigned t = FirstTrack; t <= LastTrack; ++t) {
        TrackRecord& r = TrackOf(t);
        r.position = static_cast<uint8_t>(t);
        r.previous = static_cast<uint8_t>(t == FirstTrack ? 0 : t - 1);
        r.next = static_cast<uint8_t>(t == LastTrack ? 0 : t + 1);
    }
    OrderFirst = FirstTrack;
    OrderLast = LastTrack;
    // A current track that was already chosen is kept, but moves on to the next one if it is
    // excluded; it becomes 0 when no playable track follows. The returned count includes excluded
    // tracks.
    if (CurrentTrack == 0)
        CurrentTrack = FirstTrack;
    CurrentTrack = NextInOrder(CurrentTrack);
    return static_cast<uint8_t>(LastTrack - FirstTrack + 1);
}

// During the shuffle `position` serves as a scratch array: the record of place p holds the number
// of the track to be played there. If tracks 1 to 3 end up with 3, 1, 2, the chain becomes 3, 1,
// 2, and the last loop then gives track 3 position 1, track 1 position 2 and track 2 position 3.
void BuildShuffleOrder()
{
    if (FirstTrack == 0 || LastTrack < FirstTrack)
        return;
    const unsigned count = LastTrack - FirstTrack + 1u;
    for (unsigned t = FirstTrack; t <= LastTrack; ++t) {
        TrackRecord& r = TrackOf(t);
        r.position = static_cast<uint8_t>(t);
        r.previous = r.next = 0;
    }
    SeedShuffle(static_cast<uint16_t>(GetTickCount() + LastSector));
    // The exchange partner is drawn from the disc's own track numbers, so a disc that
    // starts above track 1 never names a record that is not one of its tracks.
    for (unsigned p = FirstTrack; p <= LastTrack; ++p) {
        const unsigned d = FirstTrack + static_cast<unsigned>(ShuffleRandom()) % count;
        std::swap(TrackOf(p).position, TrackOf(d).position);
    }
    uint8_t previous = 0;
    for (unsigned p = FirstTrack; p <= LastTrack; ++p) {
        const uint8_t c = TrackOf(p).position;
        if (previous == 0)
            OrderFirst = c;
        else
            TrackOf(previous).next = c;
        TrackOf(c).previous = previous;
        previous = c;
    }
    OrderLast = previous;
    TrackOf(OrderLast).next = 0;
    CurrentTrack = OrderFirst;
    unsigned position = FirstTrack;
    for (uint8_t t = OrderFirst; t != 0; t = TrackOf(t).next)
        TrackOf(t).position = static_cast<uint8_t>(position++);
}

void ClearProgram()
{
    for (TrackRecord& r : Tracks) {
        r.position = 0;
        r.previous = r.next = 0;
    }
    OrderFirst = OrderLast = CurrentTrack = 0;
    ProgramCount = 0;
    RedrawTrackList();
}

void EditProgram(int op, uint8_t t)
{
    if (t == 0 || t >= kTrackRecords)
        return;
    TrackRecord& r = TrackOf(t);
    switch (op) {
    case eAppend:
        r.position = ++ProgramCount;
        if (OrderLast != 0) {
            TrackOf(OrderLast).next = t;
            r.previous = OrderLast;
            r.next = 0;
            OrderLast = t;
        } else {
            r.previous = r.next = 0;
            OrderFirst = OrderLast = CurrentTrack = t;
            UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
        }
        RedrawTrackRow(t);
        break;
    case eRemove: {
        // Position 0 means that the track is not in the program, so there is nothing to unlink.
        if (r.position == 0)
            return;
        --ProgramCount;
        const uint8_t before = r.previous, after = r.next;
        if (before != 0)
            TrackOf(before).next = after;
        else
            OrderFirst = after;
        if (after != 0)
            TrackOf(after).previous = before;
        else
            OrderLast = before;
        r.position = 0;
        r.previous = r.next = 0;
        RedrawTrackRow(t);
        // Closes the gap in the numbering. Removing 2 from the program 5, 2, 9 links 5 to 9 and
        // moves 9 from position 3 to 2.
        for (uint8_t n = after; n != 0; n = TrackOf(n).next) {
            --TrackOf(n).position;
            RedrawTrackRow(n);
        }
        if (CurrentTrack == t)
            CurrentTrack = OrderFirst;
        if (ProgramCount == 0)
            CurrentTrack = 0;
        break;
    }
    case eInclude:
        r.flags = static_cast<uint8_t>(r.flags & ~eExcluded);
        RedrawTrackRow(t);
        break;
    case eExclude:
        r.flags = static_cast<uint8_t>(r.flags | eExcluded);
        RedrawTrackRow(t);
        break;
    default: break;
    }
}

// Fills in each playable track's offset from `track` in one pass forward, then the remainders in
// one pass back from the last track reached. Lengths of 10000, 20000 and 15000 give offsets 0,
// 10000 and 30000, and remainders 44850, 34850 and 14850, each being the sum to the end less 150.
void ComputeOrderTimes(uint8_t track)
{
    if (track == 0)
        return;
    uint32_t offset = 0;
    uint8_t last = 0;
    for (uint8_t t = NextInOrder(track); t != 0; t = NextInOrder(TrackOf(t).next)) {
        TrackOf(t).orderOffset = offset;
        offset += TrackOf(t).length;
        last = t;
        if (t == OrderLast)
            break;
    }
    uint32_t remainder = 0;
    for (uint8_t t = PreviousInOrder(last); t != 0; t = PreviousInOrder(TrackOf(t).previous)) {
        remainder += TrackOf(t).length;
        TrackOf(t).orderRemainder = remainder - 150;
        if (t == track)
            break;
    }
}

void PlayFromCurrentTrack()
{
    CurrentTrack = NextInOrder(CurrentTrack);
    // Data tracks hold no audio and are passed over. If no audio track is left, CurrentTrack stays
    // 0 and nothing is played.
    while (CurrentTrack != 0 && isData(CurrentTrack))
        CurrentTrack = NextInOrder(TrackOf(CurrentTrack).next);
    if (CurrentTrack == 0)
        return;
    const TrackRecord& r = TrackOf(CurrentTrack);
    // Normal order asks for everything up to LastSector, so the drive runs on across track
    // borders. The other orders ask for one track, and the next needs a request of its own.
    playRange(r.start, PlayMode == eNormal ? LastSector - r.start : r.length);
}

void ScanTrack()
{
    if (CurrentTrack == 0 || isData(CurrentTrack))
        return;
    const TrackRecord& r = TrackOf(CurrentTrack);
    playRange(r.start, r.length < kScanLength ? r.length : kScanLength);
}

void SearchStep(int direction)
{
    if (!AudioBusy || CurrentTrack == 0)
        return;
    // A single stop only pauses the drive, which leaves the resume address and the end of the play
    // for the status call below.
    StopAudio(CurrentDrive);
    uint16_t status = 0;
    uint32_t start = 0, end = 0;
    if (GetAudioStatus(CurrentDrive, status, start, end) != 0)
        return;
    const int32_t resume = RedBookToSectors(start);
    const int32_t playEnd = RedBookToSectors(end);
    const TrackRecord& current = TrackOf(CurrentTrack);
    // Signed, since a step back near the start of the disc can go below zero: 500 - 750 is -250,
    // which still compares correctly with the track's start.
    const int32_t position = direction < 0 ? resume - static_cast<int32_t>(kSearchStep)
                                           : resume + static_cast<int32_t>(kSearchStep);
    if (direction < 0 && position <= static_cast<int32_t>(current.start)) {
        CurrentTrack = PreviousInOrder(current.previous);
        if (CurrentTrack != 0) {
            const TrackRecord& r = TrackOf(CurrentTrack);
            // Stepping back out of a track lands 10 seconds before the end of the previous one in
            // the order, or at its start if it is no longer than that. A track at 5000 with length
            // 15000 is entered at 19250.
            const uint32_t from = r.start + r.length > kSearchStep ? r.start + r.length - kSearchStep : r.start;
            PlayAudio(CurrentDrive, from, LastSector - from);
        } else {
            StopPlay();
            PendingRequest = eStopRequest;
        }
        UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
        return;
    }
    if (direction > 0 && position >= static_cast<int32_t>(current.start + current.length)) {
        CurrentTrack = NextInOrder(current.next);
        if (CurrentTrack != 0) {
            const TrackRecord& r = TrackOf(CurrentTrack);
            PlayAudio(CurrentDrive, r.start, LastSector - r.start);
        } else {
            StopPlay();
            PendingRequest = eStopRequest;
        }
        UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
        return;
    }
    // Within the track only the start moves; the end of the interrupted play is kept.
    PlayAudio(CurrentDrive, static_cast<uint32_t>(position), static_cast<uint32_t>(playEnd - position));
}

// The first stop pauses a playing drive and keeps a resume point; the second drops it, so that
// IsPaused no longer reports a pause.
void StopPlay()
{
    StopAudio(CurrentDrive);
    StopAudio(CurrentDrive);
}

void PauseOrResume()
{
    if (AudioBusy) {
        StopAudio(CurrentDrive);
    } else if (IsPaused()) {
        ResumeAudio(CurrentDrive);
        PendingRequest = ePlayRequest;
    }
}

// A nonzero audio status means paused. A failed status call counts as not paused, so PauseOrResume
// then does nothing.
bool IsPaused()
{
    uint16_t status = 0;
    uint32_t start = 0, end = 0;
    return GetAudioStatus(CurrentDrive, status, start, end) == 0 && status != 0;
}
