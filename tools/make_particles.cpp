// Writes the sample game's particle records:
//   make_particles <output file>           the sparks
//   make_particles --burst <output file>   the pick-up burst
#include "tools/make_particles.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool burst = argc == 3 && std::strcmp(argv[1], "--burst") == 0;
    if (argc != 2 && !burst)
    {
        std::fprintf(stderr, "usage: %s [--burst] <output file>\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    const make_particles::Record record = burst ? make_particles::Burst() : make_particles::Sparks();
    if (!make_particles::WriteFile(path, make_particles::Encode(record)))
    {
        std::fprintf(stderr, "make_particles: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
