// The renderer core library: its out-of-line parts live in the files beside this one.
#include <kelocore.h>
