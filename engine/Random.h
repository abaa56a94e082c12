// The game's random numbers: every random choice of a run comes from the one 15-bit sequence of
// crt::rand, seeded at start-up, drawn without the bias of a plain remainder.
#pragma once

// An integer in [0, n), for n from 1 to 32768.
int randomBelow(int n);
// An integer in [lo, hi], for lo <= hi.
int randomRange(int lo, int hi);
