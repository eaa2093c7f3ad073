// Tick deadlines that survive the wrap of SDL's 32-bit millisecond count:
// the frame pacing, the timed screens, the menu's and the play's timers.
#pragma once

#include <SDL.h>

// The tick count wraps after 49.7 days, so a plain "deadline < now" could
// stall a timer for that long. No deadline is ever armed more than `period`
// ahead of the current tick, so one that lies farther ahead has in fact
// passed. Both agree with the plain comparisons whenever nothing wraps.
inline bool tickExpired(Uint32 deadline, Uint32 now, Uint32 period)
{
    return Uint32(deadline - now) > period;     // deadline < now
}

inline bool tickPending(Uint32 deadline, Uint32 now, Uint32 period)
{
    Uint32 left = deadline - now;               // now < deadline
    return left != 0 && left <= period;
}
