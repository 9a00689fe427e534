/* The tail masks that keep the pairs of the final points out of a count. */
#ifndef VELMORA_MASKS_H
#define VELMORA_MASKS_H

/* The tail masks of row i: rowmask[0] for the row's last word,
 * rowmask[1] for the word before, each 0xFFFF less the bits of the pairs
 * (i, j) with j >= n - remove (w pair positions per word; the pairs
 * removed lie in those two words).  Inline, so that the sweep's constant
 * w turns its divisions into multiplications: it is called once a row. */
inline void genmask(int i, int n, int w, int remove, int *rowmask)
{
    int last = (n - i - 1) / w, m0 = 0xFFFF, m1 = 0xFFFF;
    for (int j = n - remove; j < n; j++) {
        int p = j - i - 1, bit = 1 << (w - 1 - p % w), word = last - p / w;
        m0 ^= word == 0 ? bit : 0; /* in registers, not through memory */
        m1 ^= word == 1 ? bit : 0;
    }
    rowmask[0] = m0;
    rowmask[1] = m1;
}

#endif
