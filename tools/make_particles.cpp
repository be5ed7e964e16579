// Writes the sample game's particle records:
//   make_particles <output file>           the sparks
//   make_particles --burst <output file>   the pick-up burst
#include "tools/make_particles.h"

#include <cstdio>
#include <cstring>

namespace
{

// The sample game's pick-up burst: a ring of golden sparks. The emitter
// runs for a frame or two only and every spark leaves at nearly the same
// speed, so they fly out together as a widening ring, slow down and fade
// within a second.
make_particles::Record Burst()
{
    make_particles::Record r;
    r.rate = 3000;
    r.lifetime = 0.04f;
    r.lifeMin = 0.6f;
    r.lifeMax = 0.8f;
    r.direction = 0.0f;
    r.spread = 6.2831855f;
    r.speedMin = 260.0f;
    r.speedMax = 290.0f;
    r.radialMin = -160.0f;
    r.radialMax = -140.0f;
    r.sizeStart = 2.0f;
    r.sizeEnd = 1.0f;
    r.sizeVar = 0.1f;
    r.colourStart = {1.0f, 0.9f, 0.45f, 1.0f};
    r.colourEnd = {1.0f, 0.6f, 0.2f, 0.35f};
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
