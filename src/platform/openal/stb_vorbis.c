/* stb_vorbis's implementation, compiled once as the library's own C (its warnings are not ours). */
#include <stb_vorbis.h>
