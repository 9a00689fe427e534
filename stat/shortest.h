/* Numbers as text for messages and results: the shortest decimal that
 * reads back to the same double. */
#ifndef VELMORA_SHORTEST_H
#define VELMORA_SHORTEST_H

#include <string>

/* The shortest decimal text that reads back to d ("nan", "inf", "-inf"). */
std::string shortest(double d);

#endif
