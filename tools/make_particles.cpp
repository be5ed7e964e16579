// Writes the sample game's particle record: make_particles <output file>.
#include "tools/make_particles.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    if (!make_particles::WriteFile(argv[1], make_particles::Encode(make_particles::Sparks())))
    {
        std::fprintf(stderr, "make_particles: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
