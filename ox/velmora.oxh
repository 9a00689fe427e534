// velmora: the BDS test as an Ox extension module.
//
// TestBds(x, M, eps): x a 1 x n row, M an integer from 1 to 16, eps the
// radius; returns the 1 x (M - 1) row W(2) ... W(M).
// BdsFree(): releases the module's work arrays.
extern "velmora,TestBds_C" TestBds(const mX, const iM, const dEps);
extern "velmora,BdsFree_C" BdsFree();
