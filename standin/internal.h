/* Shared between the files of the stand-in host. */
#ifndef VELMORA_STANDIN_INTERNAL_H
#define VELMORA_STANDIN_INTERNAL_H

/* Records the latest error message, printf-style. */
void seterror(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#endif
