/* Memory that cannot be had, inside Python: std::bad_alloc, which reaches
 * Python as MemoryError, where the Ox module prints a line and ends the
 * process. */
#include "../../corr/memory.h"

#include <new>

void outofmemory()
{
    throw std::bad_alloc();
}
