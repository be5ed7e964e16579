/*
 * Links the transform of one scene element to another and checks where the linked sprite is really
 * drawn. Sprites each get their own texture, so a recorded quad can be traced back to its sprite
 * by its texture handle. Linking puts a linker node between the target and its parent, and the
 * target then follows the source's matrix. Sources are mostly given a low z because they must be
 * placed before the target within a frame. The last fixture adds a Lua state and relinks elements
 * from a script.
 */
#include "game/TransformLinker.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/SpriteElement.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"
#include "render/Animation.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/ScriptFixture.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

using Pt = std::array<float, 2>;

// The tree owns the sprites, while the fixture keeps a reference to their textures. A texture
// handle therefore stays unique for the whole test, even after its sprite is destroyed.
class TransformLinkerTest : public ::testing::Test
{
protected:
    void SetUp() override { EngineContext::logVerbosity = 2; }

    // A 10x10 sprite with its own texture, so that its quad can be told apart,
    // its hot spot at (hx, hy), placed at (x, y) under parent (the root when
    // null).
    wf::SpriteElement* Sprite(float x, float y, float hx = 0, float hy = 0,
                              wf::CompositeObject* parent = nullptr)
    {
        textures.emplace_back(new FakeTexture(16, 16, 16, 16), ph::Adopt);
        ph::Pointer<pr::Animation> frames(new pr::Animation(1, 1, textures.back().get(), 0, 0, 10, 10),
                                          ph::Adopt);
        ph::Pointer<wf::SpriteElement> sprite(new wf::SpriteElement(), ph::Adopt);
        sprite->SetAnimation(frames.get());
        sprite->SetHotSpot(hx, hy);
        sprite->SetXY(x, y);
        (parent ? parent : root.get())->Add(sprite.get());
        // The parent's reference keeps the sprite once the local pointer ends, so this raw pointer
        // is good only while the sprite stays in the tree.
        return sprite.get();
    }

    // One frame drawn; the top-left corner of each sprite's quad, in drawing
    // order.
    std::vector<std::pair<const wf::SpriteElement*, Pt>> Draw()
    {
        engine.quads.clear();
        root->Render(++stamp);
        std::vector<std::pair<const wf::SpriteElement*, Pt>> drawn;
        // A quad whose sprite has left the tree is kept with a null owner, so it still counts in
        // the list's size.
        for (const engQuad& q : engine.quads)
            drawn.emplace_back(Owner(q.tex), Pt{q.v[0].x, q.v[0].y});
        return drawn;
    }

    // Renders a whole new frame on each call and so also brings transforms up to date. For a
    // sprite that is not drawn it returns not-a-number, which equals nothing, so the caller's
    // comparison fails too.
    Pt DrawnAt(const wf::SpriteElement* sprite)
    {
        for (const auto& d : Draw())
            if (d.first == sprite)
                return d.second;
        ADD_FAILURE() << "not drawn";
        return Pt{NAN, NAN};
    }

    // Searches the current tree by texture handle. Linkers and plain elements fail the cast and
    // are passed over, as are sprites without an animation or a texture.
    const wf::SpriteElement* Owner(IDirect3DTexture8* tex) const
    {
        for (const ph::Pointer<wf::Object>& s : Everything())
        {
            const wf::SpriteElement* sprite = dynamic_cast<const wf::SpriteElement*>(s.get());
            if (sprite && sprite->GetAnimation() && sprite->GetAnimation()->GetTexture() &&
                sprite->GetAnimation()->GetTexture()->GetHandle() == tex)
                return sprite;
        }
        return nullptr;
    }

    // Gathers the nodes below the root, each parent ahead of its own children. The list holds
    // references, so nodes cannot vanish while it is being walked.
    std::vector<ph::Pointer<wf::Object>> Everything() const
    {
        std::vector<ph::Pointer<wf::Object>> all;
        Collect(root.get(), all);
        return all;
    }
    static void Collect(wf::CompositeObject* node, std::vector<ph::Pointer<wf::Object>>& all)
    {
        for (size_t i = 0; i < node->GetChildCount(); ++i)
        {
            // The child list can yield null entries, which are skipped.
            wf::Object* child = node->GetChildAt(i);
            if (!child)
                continue;
            all.emplace_back(child);
            if (child->AsCompositeObject())
                Collect(child->AsCompositeObject(), all);
        }
    }

    testing_support::TestLog log;
    RecordingEngine engine;
    ph::AutoreleasePool pool;
    std::vector<ph::Pointer<FakeTexture>> textures;
    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(TransformLinkerTest, AKeptOffsetDrawsInPlaceAndFollowsTheSource)
{
    wf::SpriteElement* source = Sprite(50, 20, 5, 5);
    source->SetZ(-1); // drawn, and so placed, before the target in each frame
    wf::SpriteElement* target = Sprite(100, 100);
    EXPECT_EQ(DrawnAt(target), (Pt{100, 100}));

    // With the offset kept, the target's place relative to the source's hot spot is remembered:
    // (100, 100) less (50, 20) is (50, 80).
    TransformLinker* linker = LinkElementsTranformations(source, target, true);
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->GetName(), "<LinkAnimationHelper>");
    // The linker takes the target's old place under the root, and the target moves below the
    // linker.
    EXPECT_EQ(target->Parent(), linker);
    EXPECT_EQ(linker->Parent(), root.get());
    EXPECT_EQ(DrawnAt(target), (Pt{100, 100}));

    source->SetXY(60, 20);
    EXPECT_EQ(DrawnAt(target), (Pt{110, 100}));
    // Turned a quarter about its hot spot (60, 20), the source carries the
    // target round with it: the corner (50, 80) from the hot spot ends at
    // (-80, 50) from it.
    source->SetAngle(static_cast<float>(M_PI / 2));
    const Pt turned = DrawnAt(target);
    EXPECT_NEAR(turned[0], -20, 1e-3);
    EXPECT_NEAR(turned[1], 70, 1e-3);
    source->SetAngle(0);
    source->SetScale(2);
    const Pt scaled = DrawnAt(target);
    // The offset grows with the source: 60 + 2 * 50 = 160 and 20 + 2 * 80 = 180.
    EXPECT_NEAR(scaled[0], 160, 1e-3);
    EXPECT_NEAR(scaled[1], 180, 1e-3);
}

TEST_F(TransformLinkerTest, WithoutOffsetTheTargetSitsInTheSourcesLocalSpace)
{
    // The source's frame has its top-left corner at (90, 45).
    wf::SpriteElement* source = Sprite(100, 50, 10, 5);
    source->SetZ(-1);
    wf::SpriteElement* target = Sprite(0, 0, 4, 4);
    ASSERT_NE(LinkElementsTranformations(source, target, false), nullptr);
    // The target's hot spot lands on the corner at (90, 45), so its own corner is 4 less each way:
    // (86, 41).
    EXPECT_EQ(DrawnAt(target), (Pt{86, 41})) << "its hot spot on the source's local origin";

    // The linker's parent plays no part: only the source's matrix does.
    wf::SpriteElement* second = Sprite(7, 8);
    ph::Pointer<TransformLinker> loose(new TransformLinker(), ph::Adopt);
    ph::Pointer<wf::Element> far(new wf::Element(), ph::Adopt);
    far->SetXY(500, 500);
    root->Add(far.get());
    far->Add(second);
    // The linker has neither a source nor a parent yet. Setting the target hangs it under that
    // target's parent.
    loose->SetTransformTarget(second, false);
    EXPECT_EQ(second->Parent(), loose.get());
    EXPECT_EQ(loose->Parent(), far.get());
    // If the parent at (500, 500) counted, the sprite would be drawn at (507, 508).
    EXPECT_EQ(DrawnAt(second), (Pt{7, 8})) << "no source: the root's space";
}

TEST_F(TransformLinkerTest, TheTargetKeepsItsPlaceInTheDrawingOrder)
{
    wf::SpriteElement* back = Sprite(0, 0);
    back->SetZ(2);
    wf::SpriteElement* target = Sprite(10, 0);
    target->SetZ(3);
    wf::SpriteElement* front = Sprite(20, 0);
    front->SetZ(4);
    wf::SpriteElement* source = Sprite(0, 0);
    // The lowest z puts the source first in the list, so the three sprites of interest are entries
    // 1 to 3.
    source->SetZ(-5);
    TransformLinker* linker = LinkElementsTranformations(source, target, true);
    ASSERT_NE(linker, nullptr);
    // The linker takes over the target's z; with another value the target would move in front of
    // or behind its neighbours.
    EXPECT_EQ(linker->GetZ(), 3);
    const auto drawn = Draw();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1].first, back);
    EXPECT_EQ(drawn[2].first, target);
    EXPECT_EQ(drawn[3].first, front);
}

TEST_F(TransformLinkerTest, ASecondTargetSendsTheFirstToItsParentWithTheLinkersZ)
{
    ph::Pointer<wf::Element> other(new wf::Element(), ph::Adopt);
    root->Add(other.get());
    wf::SpriteElement* source = Sprite(0, 0);
    wf::SpriteElement* first = Sprite(10, 10);
    first->SetZ(5);
    wf::SpriteElement* second = Sprite(30, 30, 0, 0, other.get());
    second->SetZ(7);
    // The linker now has z 5, copied from the first target, while that target's own z may change
    // freely below it.
    TransformLinker* linker = LinkElementsTranformations(source, first, false);
    ASSERT_NE(linker, nullptr);
    first->SetZ(1); // its z under the linker

    {
        // The inner pool ends with this scope and drops its temporary references, so what is
        // checked afterwards is kept by the tree or by this test's own pointers.
        ph::AutoreleasePool p;
        linker->SetTransformTarget(second, false);
    }
    // The first target does not return to the root: it goes to the second target's parent, where
    // the linker now hangs as well.
    EXPECT_EQ(first->Parent(), other.get());
    // It gets the z that the linker held before taking 7 from its new target. Its own z of 1 had a
    // meaning only below the linker.
    EXPECT_EQ(first->GetZ(), 5) << "the linker's z";
    EXPECT_EQ(linker->Parent(), other.get());
    EXPECT_EQ(linker->GetZ(), 7);
    EXPECT_EQ(second->Parent(), linker);
    EXPECT_EQ(linker->GetTransformTarget(), second);
    EXPECT_EQ(linker->GetPosition(), ph::Vector<float>(30, 30)) << "it reports the target's transform";
}

// Links that would loop, or have nothing to hang on, are refused with a log
// line; elements that die under a linker leave it safe.
TEST_F(TransformLinkerTest, BadLinksAreRefusedAndDeadElementsAreSafe)
{
    wf::SpriteElement* source = Sprite(0, 0);
    wf::SpriteElement* target = Sprite(10, 10);
    ph::Pointer<wf::SpriteElement> orphan(new wf::SpriteElement(), ph::Adopt);

    EXPECT_EQ(LinkElementsTranformations(nullptr, target, true), nullptr);
    EXPECT_EQ(LinkElementsTranformations(source, nullptr, true), nullptr);
    // The orphan has no parent, so there is no place in a tree for a linker to take.
    EXPECT_EQ(LinkElementsTranformations(source, orphan.get(), true), nullptr);
    EXPECT_EQ(LinkElementsTranformations(source, source, true), nullptr);
    // Three lines for four refused calls: the source linked to itself is turned down by the linker
    // and logged under the linker's own prefix.
    EXPECT_EQ(log.CountLinesWith("LinkElementsTranformations: "), 3u);
    EXPECT_EQ(target->Parent(), root.get());

    TransformLinker* linker = LinkElementsTranformations(source, target, false);
    ASSERT_NE(linker, nullptr);
    const Pt before = DrawnAt(target);
    // A refused change must leave the present link as it is; the checks after this block compare
    // source, target, parent and drawn place.
    linker->SetTransformSource(target);        // its own target
    linker->SetTransformSource(linker);        // itself
    linker->SetTransformTarget(linker, false); // itself
    linker->SetTransformTarget(source, false); // its source
    linker->SetTransformTarget(target, false); // already its target: nothing
    // A child of the target, and so a descendant of the linker. Taking it as the target would hang
    // the linker below itself.
    wf::SpriteElement* inner = Sprite(1, 1, 0, 0, target);
    linker->SetTransformTarget(inner, false); // below itself
    // Five refusals from this block plus the earlier self-link make 6; naming the present target
    // again logs nothing.
    EXPECT_EQ(log.CountLinesWith("LinkAnimationHelper: "), 6u) << "with the source linked to itself above";
    EXPECT_EQ(linker->GetTransformSource(), source);
    EXPECT_EQ(linker->GetTransformTarget(), target);
    EXPECT_EQ(linker->Parent(), root.get());
    EXPECT_EQ(DrawnAt(target), before);

    // The source destroyed: the target holds the source's last place.
    {
        // The update takes the destroyed element out of the tree and the pool's end drops its
        // temporary references. The source pointer must not be used after this scope.
        ph::AutoreleasePool p;
        source->Destroy();
        root->Update(0.1f);
    }
    EXPECT_EQ(DrawnAt(target), before);
    // The target destroyed: the linker stays, empty, and takes a new target.
    {
        ph::AutoreleasePool p;
        // The dead target is examined only inside this scope, because nothing in the test retains
        // it once the pool ends.
        target->Destroy();
        root->Update(0.1f);
        // Draws once while the linker has no target, which has to work before a new one is given.
        Draw();
        wf::SpriteElement* next = Sprite(3, 3);
        linker->SetTransformTarget(next, false);
        EXPECT_EQ(next->Parent(), linker);
        EXPECT_EQ(target->Parent(), nullptr) << "a dead earlier target is not put back";
    }
    // One more frame after the pool has let the old target go, to show that the linker no longer
    // reaches for it.
    Draw();
}

// Joins the scene fixture to a Lua state. Both bases bring in a function called Run, the one from
// gtest being private, so the using declaration picks the script version.
class TransformLinkerLuaApiTest : public TransformLinkerTest, public testing_support::ScriptState
{
protected:
    using ScriptState::Run;

    void SetUp() override
    {
        // Must come first: it sets the log verbosity that is passed on when the script state is
        // opened.
        TransformLinkerTest::SetUp();
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterTransformLinkerLuaApi},
             EngineContext::logVerbosity);
    }
    // Runs before the fixture's members are destroyed, so the script values are cleared and
    // collected while the scene and the engine still exist.
    void TearDown() override { host->DoString("s, t, u, l = nil, nil, nil, nil collectgarbage()"); }
};

TEST_F(TransformLinkerLuaApiTest, ScriptsLinkAndRelinkElements)
{
    ph::Pointer<wf::Element> s(new wf::Element(), ph::Adopt), t(new wf::Element(), ph::Adopt),
        u(new wf::Element(), ph::Adopt);
    root->Add(s.get());
    root->Add(t.get());
    root->Add(u.get());
    s->SetXY(10, 0);
    t->SetXY(30, 0);
    luabind::globals(L)["s"] = static_cast<wf::Element*>(s.get());
    luabind::globals(L)["t"] = static_cast<wf::Element*>(t.get());
    luabind::globals(L)["u"] = static_cast<wf::Element*>(u.get());

    // The kept offset is 30 - 10 = 20, which is the x the script reads from the linked element.
    // The order of the last two calls matters: an element cannot be the source while it is still
    // the target, so the new target has to be set first.
    ASSERT_TRUE(Run("l = LinkElementsTranformations(s, t, true)\n"
                    "assert(l:GetName() == '<LinkAnimationHelper>')\n"
                    "assert(t:Parent() ~= nil and t:GetX() == 20)\n"
                    "assert(LinkElementsTranformations(nil, t, true) == nil)\n"
                    "l:SetTransformTarget(u, false)\n"
                    "l:SetTransformSource(t)"));
    // The pool has ended: the root's child reference keeps the linker.
    TransformLinker* linker = dynamic_cast<TransformLinker*>(u->Parent());
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->GetTransformSource(), t.get());
    // The former target is back under the root, since the new target's parent is the root as well.
    EXPECT_EQ(t->Parent(), root.get());
    EXPECT_FALSE(Run("l:SetTransformTarget('x', true)")) << "a wrong type is a script error";
}

} // namespace
