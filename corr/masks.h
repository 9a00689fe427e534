/* The tail masks that keep the pairs of the final points out of a count. */
#ifndef VELMORA_MASKS_H
#define VELMORA_MASKS_H

/* The tail masks of row i: rowmask[0] for the row's last word,
 * rowmask[1] for the word before, each 0xFFFF less the bits of the pairs
 * (i, j) with j >= n - remove (w pair positions per word).  Inline, so
 * that the sweep's constant w turns its divisions into multiplications:
 * it is called once a row. */
inline void genmask(int i, int n, int w, int remove, int *rowmask)
{
    rowmask[0] = 0xFFFF;
    rowmask[1] = 0xFFFF;
    int last = (n - i - 1) / w;
    for (int j = n - remove; j < n; j++) {
        int p = j - i - 1;
        rowmask[last - p / w] ^= 1 << (w - 1 - p % w);
    }
}

#endif
