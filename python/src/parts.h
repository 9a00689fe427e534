/* The parts that make velmora._core, each adding its functions to the
 * module when it starts (start.cpp). */
#ifndef VELMORA_PYTHON_PARTS_H
#define VELMORA_PYTHON_PARTS_H

#include <pybind11/pybind11.h>

/* run and panel: the test on this machine. */
void addlocal(pybind11::module_ &mod);
/* plan, the parts a cluster spreads, and the report from their counts. */
void addcluster(pybind11::module_ &mod);

#endif
