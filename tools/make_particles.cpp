// Writes the sample game's particle records:
//   make_particles <output file>           the sparks
//   make_particles --burst <output file>   the pick-up burst
#include "tools/make_particles.h"

#include <cstdio>
#include <cstring>

namespace
{

// The sample game's pick-up burst: a short ring of golden sparks thrown out
// in every direction, slowing and fading within a second.
make_particles::Record Burst()
{
    make_particles::Record r;
    r.rate = 400;
    r.lifetime = 0.15f;
    r.lifeMin = 0.4f;
    r.lifeMax = 0.8f;
    r.direction = 0.0f;
    r.spread = 6.2831855f;
    r.speedMin = 160.0f;
    r.speedMax = 320.0f;
    r.radialMin = -120.0f;
    r.radialMax = -60.0f;
    r.sizeStart = 1.4f;
    r.sizeEnd = 0.3f;
    r.sizeVar = 0.2f;
    r.colourStart = {1.0f, 0.9f, 0.4f, 1.0f};
    r.colourEnd = {1.0f, 0.5f, 0.1f, 0.0f};
    r.colourVar = 0.1f;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const bool burst = argc == 3 && std::strcmp(argv[1], "--burst") == 0;
    if (argc != 2 && !burst)
    {
        std::fprintf(stderr, "usage: %s [--burst] <output file>\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    const make_particles::Record record = burst ? Burst() : make_particles::Sparks();
    if (!make_particles::WriteFile(path, make_particles::Encode(record)))
    {
        std::fprintf(stderr, "make_particles: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
