/* A module with nothing of ours to run at load: what the toolchain alone
 * puts into a shared object's initialiser list. */
extern "C" int velmora_blank()
{
    return 0;
}
