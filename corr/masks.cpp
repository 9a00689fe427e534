/* The tail masks of a grid row. */
#include "masks.h"

void genmask(int i, int n, int w, int remove, int *rowmask)
{
    rowmask[0] = 0xFFFF;
    rowmask[1] = 0xFFFF;
    int last = (n - i - 1) / w;
    for (int j = n - remove; j < n; j++) {
        int p = j - i - 1;
        rowmask[last - p / w] ^= 1 << (w - 1 - p % w);
    }
}
