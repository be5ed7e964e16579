#include "tests/framework/ParticleSystemTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using make_particles::Record;
using particletest::QuadCentre;
using wf::ParticleEngine;

namespace
{

class ParticleSystemTest : public particletest::ParticleSystemFixture
{
};

// An endless emitter of long-lived particles at `rate` a second that do not move.
Record Still(int rate)
{
    Record r;
    r.rate = rate;
    r.lifetime = -1;
    r.lifeMin = r.lifeMax = 100;
    return r;
}

TEST_F(ParticleSystemTest, RateThirtyAtSixtyFramesEmitsOneParticleEverySecondFrame)
{
    wf::ParticleSystem* system = Make(Still(30));
    EXPECT_EQ(system->GetEngine().GetAge(), ParticleEngine::kStopped) << "stopped until the first update";

    // The first update starts the endless emitter without advancing it.
    Frame(1.0f / 60);
    EXPECT_EQ(system->GetEngine().GetAge(), ParticleEngine::kEndless);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 0);
    EXPECT_TRUE(system->GetSystemFlags() & wf::ParticleSystem::FlagStarted);

    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
    for (int i = 0; i < 10; ++i)
    {
        Frame(1.0f / 60);
        EXPECT_EQ(system->GetEngine().GetParticleCount(), expected[i]) << "frame " << i;
        EXPECT_EQ(engine.quads.size(), static_cast<size_t>(expected[i])) << "frame " << i;
    }
    // An endless emitter never stops by itself.
    for (int i = 0; i < 600; ++i)
        Frame(1.0f / 60);
    EXPECT_EQ(system->GetEngine().GetAge(), ParticleEngine::kEndless);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 305);
    EXPECT_TRUE(InTree(system));
}

TEST_F(ParticleSystemTest, AFiniteEmitterStopsAndTheSystemLeavesWithItsLastParticle)
{
    Record r = Still(4);
    r.lifetime = 2;
    r.lifeMin = r.lifeMax = 0.5f;
    wf::ParticleSystem* system = Make(r);
    const ph::Pointer<wf::ParticleSystem> keep(system);

    Frame(0.25f);
    EXPECT_EQ(system->GetEngine().GetAge(), 0.0f);
    // One particle a frame, each living two frames.
    const int counts[] = {1, 2, 2, 2, 2, 2, 2};
    for (int i = 0; i < 7; ++i)
    {
        Frame(0.25f);
        EXPECT_EQ(system->GetEngine().GetAge(), 0.25f * (i + 1));
        EXPECT_EQ(system->GetEngine().GetParticleCount(), counts[i]) << "frame " << i;
    }
    // At 2 s the emitter stops: no particle is added, the older one dies.
    Frame(0.25f);
    EXPECT_EQ(system->GetEngine().GetAge(), ParticleEngine::kStopped);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 1);
    EXPECT_TRUE(InTree(system));
    // The update in which the last particle dies takes the system out.
    Frame(0.25f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 0);
    EXPECT_FALSE(InTree(system));
    EXPECT_TRUE(engine.quads.empty());

    // Fire restarts it in the tree, and unpauses it.
    root->Add(system);
    system->Stop();
    system->Fire();
    EXPECT_FALSE(system->IsPaused());
    EXPECT_EQ(system->GetEngine().GetAge(), 0.0f);
    Frame(0.25f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 1);
    EXPECT_TRUE(InTree(system));
}

TEST_F(ParticleSystemTest, AnInvisibleSystemNeitherAdvancesNorEnds)
{
    Record r = Still(4);
    r.lifetime = 0.5f;
    r.lifeMin = r.lifeMax = 0.25f;
    wf::ParticleSystem* system = Make(r);
    system->Hide();
    Frame(0.25f); // the first update starts it even when hidden
    for (int i = 0; i < 20; ++i)
        Frame(0.25f);
    EXPECT_EQ(system->GetEngine().GetAge(), 0.0f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 0);
    EXPECT_TRUE(InTree(system));

    system->Show();
    Frame(0.25f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 1);
    Frame(0.25f); // stopped at 0.5 s, the particle dies at 0.25 s
    EXPECT_FALSE(InTree(system));
}

// The draws of one new particle, in the order the engine makes them, checked
// against the same draws made directly on the seeded generator.
TEST_F(ParticleSystemTest, ANewParticleTakesItsRandomDrawsInAFixedOrder)
{
    Record r;
    r.rate = 2;
    r.lifetime = -1;
    r.lifeMin = 1;
    r.lifeMax = 2;
    r.direction = 0.5f;
    r.spread = 1;
    r.speedMin = 10;
    r.speedMax = 20;
    r.gravityMin = 1;
    r.gravityMax = 2;
    r.radialMin = 3;
    r.radialMax = 4;
    r.tangentialMin = 5;
    r.tangentialMax = 6;
    r.sizeStart = 1;
    r.sizeEnd = 3;
    r.sizeVar = 0.5f;
    r.spinStart = 0;
    r.spinEnd = 2;
    r.spinVar = 0.5f;
    r.colourStart = {0.2f, 0.3f, 0.4f, 0.5f};
    r.colourEnd = {0.6f, 0.7f, 0.8f, 0.9f};
    r.colourVar = 0.5f;
    r.alphaVar = 0.5f;
    wf::ParticleSystem* system = Make(r);
    Frame(0.5f);
    core->Random_Seed(5);
    Frame(0.5f); // 2 a second for half a second: exactly one
    ASSERT_EQ(system->GetEngine().GetParticleCount(), 1);
    const wf::Particle p = system->GetEngine().GetParticle(0);

    core->Random_Seed(5);
    auto R = [this](float a, float b) { return core->Random_Float(a, b); };
    const float lifetime = R(1, 2);
    R(0, 1); // the place on the path, which has no length here
    const float jx = R(-2, 2), jy = R(-2, 2);
    const float angle = R(0, 1) + 0.5f - 1.57079632679f - 0.5f;
    const float speed = R(10, 20);
    const float gravity = R(1, 2), radial = R(3, 4), tangential = R(5, 6);
    const float size = R(1, 2), spin = R(0, 1);
    const float red = R(0.2f, 0.4f), green = R(0.3f, 0.5f), blue = R(0.4f, 0.6f), alpha = R(0.5f, 0.7f);

    EXPECT_FLOAT_EQ(p.lifetime, lifetime);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_FLOAT_EQ(p.position.x, jx);
    EXPECT_FLOAT_EQ(p.position.y, jy);
    EXPECT_FLOAT_EQ(p.velocity.x, std::cos(angle) * speed);
    EXPECT_FLOAT_EQ(p.velocity.y, std::sin(angle) * speed);
    EXPECT_FLOAT_EQ(p.gravity, gravity);
    EXPECT_FLOAT_EQ(p.radialAccel, radial);
    EXPECT_FLOAT_EQ(p.tangentialAccel, tangential);
    EXPECT_FLOAT_EQ(p.size, size);
    EXPECT_FLOAT_EQ(p.sizeDelta, (3 - size) / lifetime);
    EXPECT_FLOAT_EQ(p.spin, spin);
    EXPECT_FLOAT_EQ(p.spinDelta, (2 - spin) / lifetime);
    EXPECT_FLOAT_EQ(p.color.r, red);
    EXPECT_FLOAT_EQ(p.color.g, green);
    EXPECT_FLOAT_EQ(p.color.b, blue);
    EXPECT_FLOAT_EQ(p.color.a, alpha);
    EXPECT_FLOAT_EQ(p.colorDelta.r, (0.6f - red) / lifetime);
    EXPECT_FLOAT_EQ(p.colorDelta.a, (0.9f - alpha) / lifetime);

    // Drawn about its position at its size, unrotated at age 0, in its colour.
    ASSERT_EQ(engine.quads.size(), 1u);
    const engQuad& q = engine.quads[0];
    EXPECT_NEAR(QuadCentre(q).x, jx, 1e-5);
    EXPECT_NEAR(QuadCentre(q).y, jy, 1e-5);
    EXPECT_NEAR(q.v[2].x - q.v[0].x, 8 * size, 1e-5);
    EXPECT_EQ(q.v[0].col, ParticleEngine::ToColor(red, green, blue, alpha));
    EXPECT_EQ(q.tex, texture->GetHandle());

    // One step of 0.1 s: radial and tangential acceleration about the emitter
    // at (0, 0), gravity down, then the move; size and spin towards their ends.
    Frame(0.1f);
    ASSERT_EQ(system->GetEngine().GetParticleCount(), 1);
    const wf::Particle s = system->GetEngine().GetParticle(0);
    const float len = std::sqrt(jx * jx + jy * jy), nx = jx / len, ny = jy / len;
    const float vx = p.velocity.x + 0.1f * (radial * nx - tangential * ny);
    const float vy = p.velocity.y + 0.1f * (radial * ny + tangential * nx) + 0.1f * gravity;
    EXPECT_NEAR(s.velocity.x, vx, 2e-3);
    EXPECT_NEAR(s.velocity.y, vy, 2e-3);
    EXPECT_NEAR(s.position.x, jx + 0.1f * vx, 1e-3);
    EXPECT_NEAR(s.position.y, jy + 0.1f * vy, 1e-3);
    EXPECT_FLOAT_EQ(s.age, 0.1f);
    EXPECT_FLOAT_EQ(s.size, size + 0.1f * p.sizeDelta);
    EXPECT_FLOAT_EQ(s.spin, spin + 0.1f * p.spinDelta);
    // The quad turns by spin times age about the particle.
    const engQuad& t = engine.quads[0];
    const float turn = std::atan2(t.v[1].y - t.v[0].y, t.v[1].x - t.v[0].x);
    EXPECT_NEAR(turn, s.spin * s.age, 1e-4);
}

TEST_F(ParticleSystemTest, ColoursArePackedUnheldWithTheOpacityOnTheAlpha)
{
    struct Case
    {
        make_particles::Colour start;
        float opacity;
        uint32_t colour;
    };
    const Case cases[] = {
        {{1, 0.5f, 0.25f, 1}, 1, 0xFFFF7F3F},
        {{1, 0.5f, 0.25f, 1}, 0.5f, 0x7FFF7F3F}, // trunc(0.5 * 1 * 255)
        // Out of range: red 510 and green -255 carry into their neighbours;
        // the alpha that replaces the packed one is held to a byte.
        {{2, -1, 0.5f, 3}, 1, 0xFFFD017F},
        {{0, 0, 0, -0.5f}, 1, 0x00000000},
        // Alpha-only: the sprite's colour, the particle's alpha, no opacity.
        {{-1, 0, 0, 0.5f}, 1, 0x7F112233},
        {{-1, 0, 0, 0.5f}, 0.25f, 0x7F112233},
    };
    animation->SetColor(0x80112233);
    for (const Case& c : cases)
    {
        Record r = Still(2);
        r.colourStart = r.colourEnd = c.start;
        root->SetOpacity(c.opacity);
        wf::ParticleSystem* system = Make(r);
        Frame(0.5f);
        Frame(0.5f);
        ASSERT_EQ(engine.quads.size(), 1u);
        for (const engVertex& v : engine.quads[0].v)
            EXPECT_EQ(v.col, c.colour) << std::hex << c.colour;
        EXPECT_EQ(animation->GetColor(), 0x80112233u) << "the sprite's colour is put back";
        system->Destroy();
    }
    EXPECT_EQ(ParticleEngine::ToColor(1, 0.5f, 0.25f, 1), 0xFFFF7F3Fu);
    // Channels are not held to a byte: one outside 0..1 carries into the next.
    EXPECT_EQ(ParticleEngine::ToColor(1.2f, 0, 0, 1), 0x00320000u);  // red 306
    EXPECT_EQ(ParticleEngine::ToColor(0, 0, -0.5f, 1), 0xFEFFFF81u); // blue -127
}

TEST_F(ParticleSystemTest, TheRateIsBoundOnlyByTheParticleSlots)
{
    // A burst of 60000 a second fills the 500 slots in one frame and drops the rest.
    wf::ParticleSystem* burst = Make(Still(60000), "burst.particle");
    Frame(1.0f / 60);
    Frame(1.0f / 60);
    EXPECT_EQ(burst->GetEngine().GetParticleCount(), ParticleEngine::kMaxParticles);
    burst->Destroy();

    // The largest rate is kept as stored, with no line in the log.
    wf::ParticleSystem* system = Make(Still(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(system->GetEngine().GetInfo().emission, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(log.Lines().empty());
    Frame(1);
    Frame(1);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), ParticleEngine::kMaxParticles);
    EXPECT_EQ(engine.quads.size(), 500u);
    // Full: further emission is lost, not kept for later.
    Frame(0.01f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 500);
    // A step too long for any count kills every particle and refills at once.
    Frame(std::numeric_limits<float>::max());
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 500);
    Frame(0.5f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 500);
    // Steps that are negative or not numbers count as no time.
    const wf::Particle before = system->GetEngine().GetParticle(0);
    Frame(-1);
    Frame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(system->GetEngine().GetParticle(0).age, before.age);
}

TEST_F(ParticleSystemTest, AFastMoveSpreadsTheFramesParticlesAlongThePath)
{
    wf::ParticleSystem* system = Make(Still(6000)); // 100 a frame at 60 frames a second
    Frame(1.0f / 60);
    Frame(1.0f / 60);
    const int first = system->GetEngine().GetParticleCount();
    ASSERT_GE(first, 99);
    system->SetX(100);
    Frame(1.0f / 60); // emits at the old place; drawing moves the emitter
    const int second = system->GetEngine().GetParticleCount();
    Frame(1.0f / 60); // emits along the way from 0 to 100
    const int third = system->GetEngine().GetParticleCount();
    ASSERT_GE(third - second, 99);

    for (int i = 0; i < second; ++i)
    {
        const wf::Particle& p = system->GetEngine().GetParticle(i);
        EXPECT_LE(std::fabs(p.position.x), 2.0f);
        EXPECT_LE(std::fabs(p.position.y), 2.0f);
    }
    float low = 1000, high = -1000;
    for (int i = second; i < third; ++i)
    {
        const wf::Particle& p = system->GetEngine().GetParticle(i);
        EXPECT_GE(p.position.x, -2.0f);
        EXPECT_LE(p.position.x, 102.0f);
        EXPECT_LE(std::fabs(p.position.y), 2.0f);
        low = std::min(low, p.position.x);
        high = std::max(high, p.position.x);
    }
    EXPECT_LT(low, 15.0f);
    EXPECT_GT(high, 85.0f);
    // Every particle is drawn where it is: the system's own placement does
    // not move them again.
    ASSERT_EQ(engine.quads.size(), static_cast<size_t>(third));
    EXPECT_NEAR(QuadCentre(engine.quads[third - 1]).x, system->GetEngine().GetParticle(third - 1).position.x,
                1e-4);
}

// Direction 0 throws particles up the screen; the relative flag turns that by
// the angle of the way back from the emitter's new place to its old one, plus
// a quarter turn.
TEST_F(ParticleSystemTest, TheRelativeFlagTurnsTheDirectionWithTheEmittersMotion)
{
    for (const bool relative : {false, true})
    {
        Record r = Still(60);
        r.speedMin = r.speedMax = 10;
        r.relative = relative ? 7 : 0; // any non-zero byte
        wf::ParticleSystem* system = Make(r);
        Frame(0.1f);
        system->SetX(100);
        Frame(0.1f);
        Frame(0.1f); // emits while the emitter goes from 0 to 100
        ASSERT_EQ(system->GetEngine().GetParticleCount(), 12);
        const wf::Particle& p = system->GetEngine().GetParticle(11);
        EXPECT_NEAR(p.velocity.x, relative ? -10 : 0, 1e-4) << relative;
        EXPECT_NEAR(p.velocity.y, relative ? 0 : -10, 1e-4) << relative;
        system->Destroy();
    }
}

TEST_F(ParticleSystemTest, MoveToTakesTheParticlesAlongAndDrawingPlacesTheEmitter)
{
    wf::ParticleSystem* system = Make(Still(60));
    Frame(0.1f);
    Frame(0.1f);
    ASSERT_EQ(system->GetEngine().GetParticleCount(), 6);
    const wf::Particle before = system->GetEngine().GetParticle(3);
    system->MoveTo(50, 20);
    EXPECT_EQ(system->GetEngine().GetLocation(), ph::Vector<float>(50, 20));
    EXPECT_EQ(system->GetEngine().GetPreviousLocation(), ph::Vector<float>(50, 20));
    EXPECT_FLOAT_EQ(system->GetEngine().GetParticle(3).position.x, before.position.x + 50);
    EXPECT_FLOAT_EQ(system->GetEngine().GetParticle(3).position.y, before.position.y + 20);

    // Not finite: refused, logged.
    system->MoveTo(std::numeric_limits<float>::infinity(), 0);
    EXPECT_EQ(system->GetEngine().GetLocation(), ph::Vector<float>(50, 20));
    EXPECT_EQ(ErrorLinesWith("MoveTo"), 1);

    // Drawing puts the emitter at the element's world origin times its own
    // larger scale factor.
    root->SetXY(10, 5);
    system->SetXY(5, 10);
    system->SetScaleXY(2, 3);
    Frame(0.1f);
    EXPECT_EQ(system->GetEngine().GetLocation(), ph::Vector<float>(45, 45));
}

TEST_F(ParticleSystemTest, AnEmitterRectangleMovesTheEmissionPointOverAGrid)
{
    wf::ParticleSystem* system = Make(Still(0));
    EXPECT_EQ(system->GetEmiterRect(), ph::Rect());
    system->SetEmiterRect(0, 0, 100, 50, false);
    EXPECT_EQ(system->GetEmiterRect(), ph::Rect(0, 0, 100, 50));
    EXPECT_TRUE(system->GetSystemFlags() & wf::ParticleSystem::FlagEmitterShape);
    Frame(0.1f);
    float minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (int i = 0; i < 400; ++i)
    {
        Frame(0.1f);
        const ph::Vector<float> at = system->GetEngine().GetLocation();
        EXPECT_GE(at.x, 1.0f);
        EXPECT_LE(at.x, 100.0f);
        EXPECT_GE(at.y, 0.5f);
        EXPECT_LE(at.y, 50.0f);
        EXPECT_NEAR(at.x, std::round(at.x), 1e-3) << "steps of 1";
        EXPECT_NEAR(at.y * 2, std::round(at.y * 2), 1e-3) << "steps of 0.5";
        minX = std::min(minX, at.x);
        maxX = std::max(maxX, at.x);
        minY = std::min(minY, at.y);
        maxY = std::max(maxY, at.y);
    }
    EXPECT_LT(minX, 5);
    EXPECT_GT(maxX, 95);
    EXPECT_LT(minY, 3);
    EXPECT_GT(maxY, 47);

    // An ellipse: the points lie on the one inscribed in the rectangle.
    system->SetEmiterRect(ph::Rect(0, 0, 100, 50), true);
    EXPECT_TRUE(system->IsElliptic());
    for (int i = 0; i < 50; ++i)
    {
        Frame(0.1f);
        const ph::Vector<float> at = system->GetEngine().GetLocation();
        const float ex = (at.x - 50) / 50, ey = (at.y - 25) / 25;
        EXPECT_NEAR(ex * ex + ey * ey, 1.0f, 1e-4);
    }

    // A rectangle that is not finite is refused and the old one kept.
    system->SetEmiterRect(0, 0, std::numeric_limits<float>::quiet_NaN(), 5, false);
    EXPECT_EQ(system->GetEmiterRect(), ph::Rect(0, 0, 100, 50));
    EXPECT_TRUE(system->IsElliptic());
    EXPECT_EQ(ErrorLinesWith("SetEmiterRect"), 1);
}

// A record too short to hold every field gives a system that emits nothing,
// stops at once and leaves the tree, with a line in the log.
TEST_F(ParticleSystemTest, AMalformedOrMissingRecordGivesAnEmptyStoppedSystem)
{
    const std::string good = make_particles::Encode(Still(1000));
    struct Case
    {
        const char* name;
        std::string bytes;
        bool write;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", "", false, "Can't load resource"},
        {"empty", "", true, "0 bytes long"},
        {"short", good.substr(0, 64), true, "64 bytes long"},
        {"truncated", good.substr(0, 127), true, "127 bytes long"},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.write ? WriteRecord(c.name, c.bytes) : folder.File(c.name);
        wf::ParticleSystem* system = Attach(new wf::ParticleSystem(animation.get(), path.c_str()));
        const ph::Pointer<wf::ParticleSystem> keep(system);
        Frame(1);
        EXPECT_TRUE(InTree(system)) << c.name;
        Frame(1);
        EXPECT_EQ(system->GetEngine().GetParticleCount(), 0) << c.name;
        EXPECT_TRUE(engine.quads.empty()) << c.name;
        EXPECT_FALSE(InTree(system)) << c.name;
        int lines = 0;
        for (const std::string& line : log.Lines())
            lines += line.find(c.logged) != std::string::npos && line.find(c.name) != std::string::npos;
        EXPECT_EQ(lines, 1) << c.name;
    }
}

// Stored records are used as they stand: a longer resource gives its first
// 128 bytes, and values that look odd are kept and run as the algorithm
// makes them run.
TEST_F(ParticleSystemTest, RecordsAreReadAsGiven)
{
    Record r = Still(1000);
    r.speedMin = r.speedMax = 1e7f;
    wf::ParticleSystem* longer = Attach(new wf::ParticleSystem(
        animation.get(), WriteRecord("long", make_particles::Encode(r) + "tail").c_str()));
    EXPECT_EQ(longer->GetEngine().GetInfo().emission, 1000);
    EXPECT_EQ(longer->GetEngine().GetInfo().speedMax, 1e7f);
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_EQ(longer->GetEngine().GetParticleCount(), 10);
    longer->Destroy();

    // A negative particle life: each particle is drawn in the frame that
    // makes it and dies in the next update.
    r = Still(100);
    r.lifeMin = r.lifeMax = -1;
    wf::ParticleSystem* brief = Make(r, "brief");
    EXPECT_EQ(brief->GetEngine().GetInfo().particleLifeMin, -1.0f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(brief->GetEngine().GetParticleCount(), 10);
    EXPECT_EQ(engine.quads.size(), 10u);
    Frame(0.05f);
    EXPECT_EQ(brief->GetEngine().GetParticleCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(brief->GetEngine().GetParticle(i).age, 0.0f);
    brief->Destroy();

    // A negative rate emits nothing; a negative emitter lifetime other than
    // -1 stops the emitter at its first step.
    r = Still(-5);
    wf::ParticleSystem* silent = Make(r, "silent");
    EXPECT_EQ(silent->GetEngine().GetInfo().emission, -5);
    r = Still(1000);
    r.lifetime = -3;
    wf::ParticleSystem* over = Make(r, "over");
    EXPECT_EQ(over->GetEngine().GetInfo().lifetime, -3.0f);
    const ph::Pointer<wf::ParticleSystem> keepSilent(silent), keepOver(over);
    Frame(1);
    for (int i = 0; i < 3; ++i)
        Frame(1);
    EXPECT_EQ(silent->GetEngine().GetParticleCount(), 0);
    EXPECT_TRUE(InTree(silent));
    EXPECT_EQ(over->GetEngine().GetAge(), ParticleEngine::kStopped);
    EXPECT_EQ(over->GetEngine().GetParticleCount(), 0);
    EXPECT_FALSE(InTree(over));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ParticleSystemTest, ASystemWithoutASpriteRunsAndDrawsNothing)
{
    const std::string path = WriteRecord("still.particle", make_particles::Encode(Still(60)));
    wf::ParticleSystem* system = Attach(new wf::ParticleSystem(nullptr, path.c_str()));
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(system->GetEngine().GetParticleCount(), 30);
    EXPECT_TRUE(engine.quads.empty());
    EXPECT_EQ(system->GetParticleSprite(), nullptr);
    EXPECT_FALSE(system->HitTest(ph::Vector<float>(0, 0))) << "particles never take the mouse";
}

TEST_F(ParticleSystemTest, TheSampleRecordReads)
{
    const std::string path = std::string(MORVEX_SOURCE_DIR) + "/data/particles/sparks.particle";
    wf::ParticleSystem* system = Attach(new wf::ParticleSystem(animation.get(), path.c_str()));
    EXPECT_TRUE(log.ErrorLines().empty());
    EXPECT_EQ(system->GetEngine().GetInfo().emission, make_particles::Sparks().rate);
    EXPECT_EQ(system->GetEngine().GetInfo().lifetime, make_particles::Sparks().lifetime);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_GT(system->GetEngine().GetParticleCount(), 0);
}

// Values that are not finite numbers are loaded as stored too: an emitter
// lifetime of +inf never ends, and a record with an infinity or a NaN in any
// float field loads, runs and draws like any other.
TEST_F(ParticleSystemTest, NonFiniteValuesAreLoadedAsStoredAndRun)
{
    const float inf = std::numeric_limits<float>::infinity();
    Record r = Still(10);
    r.lifetime = inf;
    wf::ParticleSystem* endless = Make(r, "endless");
    const ph::Pointer<wf::ParticleSystem> keepEndless(endless);
    EXPECT_EQ(endless->GetEngine().GetInfo().lifetime, inf);
    Frame(1);
    for (int i = 0; i < 100; ++i)
        Frame(1);
    EXPECT_EQ(endless->GetEngine().GetAge(), 100.0f) << "counting, never stopped";
    EXPECT_EQ(endless->GetEngine().GetParticleCount(), 500);
    EXPECT_EQ(engine.quads.size(), 500u);
    EXPECT_TRUE(InTree(endless));
    endless->Destroy();

    const std::string good = make_particles::Encode(Still(100));
    const float odd[] = {inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    std::vector<std::string> records; // each float field in turn, then two whole records
    for (size_t at = 8; at < 128; at += 4)
        for (float value : odd)
            if (at != 28) // the flag byte and its padding
            {
                std::string b = good;
                make_particles::PutFloat(b, at, value);
                records.push_back(b);
            }
    records.push_back(std::string(128, '\xFF')); // every float a NaN, the rate -1
    std::string allInf = good;
    for (size_t at = 8; at < 128; at += 4)
        if (at != 28)
            make_particles::PutFloat(allInf, at, inf);
    records.push_back(allInf);
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        wf::ParticleSystem* system =
            Attach(new wf::ParticleSystem(animation.get(), WriteRecord("odd", records[i]).c_str()));
        const ph::Pointer<wf::ParticleSystem> keep(system);
        // A refused record would leave the rate at 0.
        EXPECT_EQ(system->GetEngine().GetInfo().emission, i + 2 == records.size() ? -1 : 100);
        system->SetEmiterRect(0, 0, 10, 10, i % 2 == 0);
        for (int f = 0; f < 4; ++f)
            Frame(0.1f);
        system->Destroy();
    }
    EXPECT_TRUE(log.ErrorLines().empty());
}

} // namespace
