// Tests a simulated i.i.d. series and prints W(2) ... W(5).
#include <oxstd.h>
#include "velmora.oxh"

main()
{
    decl x = rann(1, 500);
    decl w = TestBds(x, 5, 1.5 * sqrt(varr(x)));
    print("W(2) ... W(5): ", w);
    BdsFree();
}
