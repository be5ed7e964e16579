/*
 * Checks reference counting, the Pointer holder, autorelease pools and the Data buffer by watching
 * when objects die. Tracked writes its name to the shared vector deaths as it is destroyed, so
 * comparing that vector with a list of names proves both the moment and the order of deletion. The
 * ObjectModel fixture empties the vector before each test, since it outlives them. Pools are
 * opened and drained by C++ scope, which is why several tests use nested braces and check the
 * results after the closing one.
 */
#include "foundation/AutoreleasePool.h"
#include "foundation/Data.h"
#include "foundation/Pointer.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> deaths;

class Tracked : public ph::RefCounter
{
public:
    explicit Tracked(std::string name, Tracked* autoreleaseOnDeath = nullptr)
        : m_name(std::move(name)), m_onDeath(autoreleaseOnDeath)
    {
    }
    ~Tracked() override
    {
        // The name is noted before m_onDeath is touched, so a chained object always appears after
        // the one that released it.
        deaths.push_back(m_name);
        if (m_onDeath)
            m_onDeath->Autorelease();
    }

private:
    std::string m_name;
    // Held without a Retain: the destructor passes on the reference that the creator of the object
    // left behind.
    Tracked* m_onDeath;
};

class ObjectModel : public ::testing::Test
{
protected:
    void SetUp() override { deaths.clear(); }
};

TEST_F(ObjectModel, NewObjectHasOneReferenceAndOneReleaseDeletesIt)
{
    Tracked* t = new Tracked("a");
    EXPECT_EQ(t->GetRefCount(), 1);
    t->Retain();
    t->Release();
    EXPECT_TRUE(deaths.empty());
    t->Release();
    EXPECT_EQ(deaths, std::vector<std::string>{"a"});
}

TEST_F(ObjectModel, PointerRetainsAdoptsAndSurvivesSelfAssignment)
{
    Tracked* t = new Tracked("a");
    {
        ph::Pointer<Tracked> adopted(t, ph::Adopt);
        EXPECT_EQ(t->GetRefCount(), 1);
        // The count is 1 here, so an assignment that released the old pointer before retaining the
        // new one would reach 0 and delete the object.
        adopted = t; // the only reference: must not die
        EXPECT_EQ(t->GetRefCount(), 1);
        adopted = adopted;
        EXPECT_TRUE(deaths.empty());
        ph::Pointer<Tracked> copy(adopted);
        ph::Pointer<Tracked> retained(t);
        // Three holders now: adopted took over the creation reference, while copy and retained
        // each added one.
        EXPECT_EQ(t->GetRefCount(), 3);
        ph::Pointer<ph::RefCounter> base(adopted);
        EXPECT_EQ(t->GetRefCount(), 4);
    }
    EXPECT_EQ(deaths, std::vector<std::string>{"a"});
    ph::Pointer<Tracked> empty; // destroying a null pointer does nothing
}

TEST_F(ObjectModel, PointerAssignmentReleasesTheOldObject)
{
    ph::Pointer<Tracked> p(new Tracked("old"), ph::Adopt);
    p = new Tracked("new"); // retains the new one: count 2, one of them ours to drop
    // Drops the creation reference, 2 to 1, which leaves p as the only owner. Without it the
    // object would outlive the null assignment below.
    p->Release();
    EXPECT_EQ(deaths, std::vector<std::string>{"old"});
    p = nullptr;
    EXPECT_EQ(deaths, (std::vector<std::string>{"old", "new"}));
}

TEST_F(ObjectModel, PoolReleasesInInsertionOrderAndTwiceForTwoEntries)
{
    Tracked* twice = new Tracked("twice");
    // Two references to match the two pool entries below.
    twice->Retain();
    {
        ph::AutoreleasePool pool;
        EXPECT_EQ(ph::AutoreleasePool::Current(), &pool);
        (new Tracked("first"))->Autorelease();
        twice->Autorelease();
        (new Tracked("second"))->Autorelease();
        twice->Autorelease();
        EXPECT_EQ(pool.GetCount(), 4u);
        EXPECT_TRUE(deaths.empty());
    }
    // The first entry for "twice" only lowers its count from 2 to 1. Its second entry comes after
    // "second", so it dies last.
    EXPECT_EQ(deaths, (std::vector<std::string>{"first", "second", "twice"}));
    EXPECT_EQ(ph::AutoreleasePool::Current(), nullptr);
}

TEST_F(ObjectModel, ObjectAutoreleasedDuringDrainGoesToTheEnclosingPool)
{
    {
        ph::AutoreleasePool outer;
        {
            ph::AutoreleasePool inner;
            Tracked* late = new Tracked("late");
            (new Tracked("dying", late))->Autorelease();
        }
        EXPECT_EQ(deaths, std::vector<std::string>{"dying"});
        EXPECT_EQ(ph::AutoreleasePool::Current(), &outer);
        // The destructor of "dying" ran while inner was draining, and the object it autoreleased
        // landed here instead of in the pool being emptied.
        EXPECT_EQ(outer.GetCount(), 1u);
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"dying", "late"}));
}

TEST_F(ObjectModel, AutoreleaseWithNoPoolWarnsOnceAndKeepsTheObject)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 4;
    ASSERT_EQ(ph::AutoreleasePool::Current(), nullptr);
    Tracked* a = new Tracked("a");
    Tracked* b = new Tracked("b");
    EXPECT_EQ(a->Autorelease(), a);
    b->Autorelease();
    EXPECT_TRUE(deaths.empty());
    // An absolute count, so nothing may be parked when this test starts.
    EXPECT_EQ(ph::AutoreleasePool::ParkedCount(), 2u);
    int warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("WARN : Autorelease with no autorelease pool") == 0;
    EXPECT_EQ(warnings, 1);
}

TEST(Data, SizesAndFailedAllocations)
{
    struct Case
    {
        int requested;
        int count;
        bool buffer;
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
    const Case cases[] = {{0, 0, false}, {16, 16, true}, {-1, 0, false}, {-2147483647 - 1, 0, false}};
    for (const Case& c : cases)
    {
        ph::Data<char>* d = new ph::Data<char>(c.requested);
        EXPECT_EQ(d->count, c.count) << c.requested;
        EXPECT_EQ(d->buffer != nullptr, c.buffer) << c.requested;
        EXPECT_EQ(d->flags & ph::Data<char>::OwnsMemory, 1u);
        d->Release();
    }
    ph::Data<unsigned int> words(4);
    words.buffer[3] = 0xFFFFFFFFu;
    EXPECT_EQ(words.count, 4);
}

} // namespace
