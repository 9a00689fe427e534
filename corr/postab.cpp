/* The shared position table and its comparator. */
#include "postab.h"

#include <algorithm>
#include <cstdlib>

#include "memory.h"

static posrec *postab;   /* the table itself */
static posrec *postlast; /* its last entry in use after the latest sort */
static int postn;        /* the number of entries it was made for */

int comp(const void *a, const void *b)
{
    double x = static_cast<const posrec *>(a)->value;
    double y = static_cast<const posrec *>(b)->value;
    if (x < y)
        return -1;
    if (x > y)
        return 1;
    if (x == y)
        return 0;
    /* at least one NaN: NaNs sort after every number and tie with each other */
    bool xnan = x != x, ynan = y != y;
    return xnan == ynan ? 0 : (xnan ? 1 : -1);
}

posrec *postab_get(int n)
{
    if (!postab || postn != n) {
        std::free(postab);
        postab = static_cast<posrec *>(zalloc(n > 0 ? n : 0, sizeof(posrec)));
        postn = n;
        postlast = nullptr;
    }
    return postab;
}

posrec *postab_sort(int count)
{
    std::sort(postab, postab + count,
              [](const posrec &a, const posrec &b) { return comp(&a, &b) < 0; });
    postlast = count > 0 ? postab + count - 1 : nullptr;
    return postlast;
}

void postab_free()
{
    std::free(postab);
    postab = nullptr;
    postlast = nullptr;
    postn = 0;
}
