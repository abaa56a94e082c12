#include "engine/Random.h"

#include "crt.h"

int randomBelow(int n) {
  if (n < 1) return 0;  // callers never ask for it; stay in range if one does
  if (n > crt::randMax + 1) n = crt::randMax + 1;
  int k = (crt::randMax + 1) / n;
  int limit = k * n - 1;
  int r;
  do {
    r = crt::rand();
  } while (r > limit);
  return r / k;
}

int randomRange(int lo, int hi) { return lo + randomBelow(hi - lo + 1); }
