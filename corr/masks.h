/* The tail masks that keep the pairs of the final points out of a count. */
#ifndef VELMORA_MASKS_H
#define VELMORA_MASKS_H

/* The tail masks of row i: rowmask[0] for the row's last word,
 * rowmask[1] for the word before, each 0xFFFF less the bits of the pairs
 * (i, j) with j >= n - remove (w pair positions per word). */
void genmask(int i, int n, int w, int remove, int *rowmask);

#endif
