/*
 * Exercises the callback objects that bind a target to a member function: plain ones called with
 * nothing, and ones that pass a single argument. Counter is the target, and its tally and list of
 * values show which calls got through. The last test covers the free functions that make callbacks
 * owned by the current autorelease pool.
 */
#include "framework/script/Invocation.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/Pointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Counter
{
    std::vector<float> seen;
    int hits = 0;
    void Hit() { ++hits; }
    void Take(float value) { seen.push_back(value); }
};

TEST(InvocationTest, MemberFormsCallTheirTargetAndAnswerItAsTarget)
{
    Counter counter;
    ph::Pointer<wf::Invocation> hit(new wf::InvocationImplVoid<Counter>(&counter, &Counter::Hit), ph::Adopt);
    ph::Pointer<wf::InvocationArg<float>> take(
        new wf::InvocationImplArg<Counter, float>(&counter, &Counter::Take), ph::Adopt);
    hit->Invoke();
    hit->Invoke();
    take->Invoke(1.5f);
    EXPECT_EQ(counter.hits, 2);
    EXPECT_EQ(counter.seen, std::vector<float>{1.5f});
    EXPECT_EQ(hit->GetTarget(), &counter);
    EXPECT_EQ(take->GetTarget(), &counter);
}

TEST(InvocationTest, MemberFormsWithANullTargetOrFunctionDoNothing)
{
    Counter counter;
    // Each of the four lacks one half of its binding, so Invoke must return before it dereferences
    // anything. GetTarget still answers the stored null.
    wf::InvocationImplVoid<Counter> noTarget(nullptr, &Counter::Hit);
    wf::InvocationImplVoid<Counter> noFunction(&counter, nullptr);
    wf::InvocationImplArg<Counter, float> noArgTarget(nullptr, &Counter::Take);
    wf::InvocationImplArg<Counter, float> noArgFunction(&counter, nullptr);
    noTarget.Invoke();
    noFunction.Invoke();
    noArgTarget.Invoke(1.0f);
    noArgFunction.Invoke(1.0f);
    EXPECT_EQ(counter.hits, 0);
    EXPECT_TRUE(counter.seen.empty());
    EXPECT_EQ(noTarget.GetTarget(), nullptr);
}

TEST(InvocationTest, BasesDoNothingAndHaveNoTarget)
{
    wf::Invocation plain;
    wf::InvocationArg<int> withArg;
    plain.Invoke();
    withArg.Invoke(3);
    EXPECT_EQ(plain.GetTarget(), nullptr);
    EXPECT_EQ(withArg.GetTarget(), nullptr);
}

TEST(InvocationTest, MakersHandTheirReferenceToTheCurrentPool)
{
    ph::Pointer<wf::Invocation> kept;
    ph::Pointer<wf::InvocationArg<float>> keptArg;
    {
        ph::AutoreleasePool pool;
        wf::Invocation* made = wf::MakeInvocation(nullptr, nullptr);
        wf::InvocationArg<float>* madeArg = wf::MakeInvocationArg(nullptr, nullptr);
        // Two makers ran, so the pool has two entries, and a count of one means the pool owns the
        // sole reference. Without the plain assignments below, which add a reference each, both
        // objects would die with the pool.
        EXPECT_EQ(pool.GetCount(), 2u);
        EXPECT_EQ(made->GetRefCount(), 1);
        kept = made;
        keptArg = madeArg;
        EXPECT_EQ(made->GetRefCount(), 2);
    }
    // The pool's reference is gone; the holder's is the only one left.
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(keptArg->GetRefCount(), 1);
    kept->Invoke();
    keptArg->Invoke(2.0f);
}

} // namespace
