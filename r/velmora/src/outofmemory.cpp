/* Memory that cannot be had, inside R: std::bad_alloc, which the entry
 * point turns into an R error, rather than ending the R session as the Ox
 * module does. */
#include "corr/memory.h"

#include <new>

void outofmemory()
{
    throw std::bad_alloc();
}
