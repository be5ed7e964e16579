/*
 * Starts fades and pulsations through events on a GUI element and follows the opacity and scale
 * they give it. SetEffect ties an effect to an event type, Fire dispatches that type and so starts
 * an instance, and the shared effects manager advances running instances when Update is called. No
 * real time is involved, so each test picks its steps and can state the exact value after each
 * one. The manager outlives a test, which is why TearDown clears it. The log is read as well, for
 * start and finish lines, ids and rejected numbers.
 */
#include "game/GUIEffect.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "game/Event.h"
#include "game/MorvexGUIElement.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

class GUIEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        ph::InitLogging();
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::TRACE_LOG_LEVEL);
    }
    // Runs before the fixture's members are destroyed, so an instance still running lets go of the
    // element in time.
    void TearDown() override { Manager()->Clear(); }

    static CGUIEffectsManager* Manager() { return CGUIEffectsManager::GetInstance(); }

    // Dispatches an event of the type on the element.
    bool Fire(const char* type, EventDispatcher* on = nullptr)
    {
        ph::Pointer<Event> event(new Event(type), ph::Adopt);
        // Uses the fixture's element unless another dispatcher is given.
        return (on ? on : element.get())->dispatchEvent(event.get());
    }

    // Drives the manager for `seconds` in steps of `dt`; the largest scale x
    // of each run, by the run counter of the effect's instance.
    std::vector<float> PeaksOver(int id, float seconds, float dt)
    {
        std::vector<float> peaks;
        // Half a step of slack keeps rounding in t from adding a step: 4 seconds in steps of 0.125
        // make 32 updates.
        for (float t = 0; t < seconds - dt / 2; t += dt)
        {
            // Held across the update, because the manager lets go of an instance that finishes in
            // it and the next check still reads it.
            const ph::Pointer<GUIEffectInstance> instance(Manager()->GetInstanceById(id));
            Manager()->Update(dt);
            // An update that ends the effect is not recorded, since the element then has its
            // original scale again.
            if (!instance || !instance->IsRunning())
                continue;
            // The counter is 1 during the first run, so run n is stored at index n - 1.
            const size_t run = static_cast<size_t>(instance->GetRunCounter());
            if (peaks.size() < run)
                peaks.resize(run, 0.0f);
            peaks[run - 1] = std::max(peaks[run - 1], element->GetScaleX());
        }
        return peaks;
    }

    size_t Lines(const std::string& text) const
    {
        const std::vector<std::string> lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    ph::Pointer<MorvexGUIElement> element{new MorvexGUIElement(), ph::Adopt};
};

TEST_F(GUIEffectTest, AFadeInRisesToTheRememberedOpacityWhileTheElementIsSuspended)
{
    element->SetOpacity(0.8f);
    ph::Pointer<FadeEffect> fade(new FadeEffect(1), ph::Adopt);
    element->SetEffect("Show", fade.get());
    Fire("Show");
    // Starting alone leaves the opacity untouched; the first update is what sets it.
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.8f);
    EXPECT_TRUE(element->IsSuspended());
    EXPECT_FALSE(element->HitTest(ph::Vector<float>(0, 0)));
    // Each step is a quarter of the one-second fade and adds a quarter of the remembered 0.8, not
    // of full opacity.
    for (float expected : {0.2f, 0.4f, 0.6f})
    {
        Manager()->Update(0.25f);
        EXPECT_NEAR(element->GetOpacity(), expected, 1e-6);
        EXPECT_TRUE(element->IsSuspended());
    }
    Manager()->Update(0.25f);
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.8f);
    EXPECT_FALSE(element->IsSuspended());
    // The finished instance is let go of, and the effect runs again later.
    EXPECT_EQ(Manager()->GetInstanceCount(), 0u);
    EXPECT_EQ(Lines("Effect started"), 1u);
    EXPECT_EQ(Lines("Effect finished"), 1u);
    Fire("Show");
    EXPECT_EQ(Manager()->GetInstanceCount(), 1u);
    EXPECT_TRUE(Manager()->GetInstanceById(fade->GetId())->IsRunning());
}

TEST_F(GUIEffectTest, ANegativeDurationFadesOutOverItsAbsoluteValue)
{
    ph::Pointer<FadeEffect> fade(new FadeEffect(-2), ph::Adopt);
    // The sign gives the direction and is kept in the getter; only the progress uses the absolute
    // value. After 1 of 2 seconds an opacity of 1 is down to 0.5, and the end leaves it at 0.
    EXPECT_FLOAT_EQ(fade->GetDuration(), -2);
    element->SetEffect("Hide", fade.get());
    Fire("Hide");
    Manager()->Update(1);
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.5f);
    Manager()->Update(1);
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.0f);
    EXPECT_FALSE(element->IsSuspended());
}

TEST_F(GUIEffectTest, ASecondStartWhileRunningIsRefusedAndResetsTheElement)
{
    ph::Pointer<FadeEffect> fade(new FadeEffect(1), ph::Adopt);
    element->SetEffect("Show", fade.get());
    Fire("Show");
    Manager()->Update(0.5f);
    // A plain pointer is enough for the comparison, because the manager keeps the first instance
    // registered through the second start.
    GUIEffectInstance* first = Manager()->GetInstanceById(fade->GetId());
    Fire("Show");
    // The refused instance started and finished at once: the opacity it
    // remembered (the fade's midpoint) and no suspension.
    EXPECT_EQ(Manager()->GetInstanceById(fade->GetId()), first);
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.5f);
    // The end of the refused instance lifts the suspension although the first fade is still
    // registered.
    EXPECT_FALSE(element->IsSuspended());
    EXPECT_EQ(Manager()->GetInstanceCount(), 1u);
}

TEST_F(GUIEffectTest, PulsationsShrinkFromRunToRunWhenFading)
{
    struct Case
    {
        bool fading;
        std::vector<float> peaks;
    };
    // The amplitude of 0.1 loses a third per run: 1 + 0.1 * 3/3, then 2/3, then 1/3. The peaks are
    // factors on the element's own scale, so with a scale of 2 the second run is expected to reach
    // about 2.133.
    for (const Case& c : {Case{true, {1.1f, 1.0667f, 1.0333f}}, Case{false, {1.1f, 1.1f, 1.1f}}})
    {
        SCOPED_TRACE(c.fading ? "fading" : "not fading");
        element->SetScaleXY(2, 2);
        ph::Pointer<PulsatingEffect> pulse(new PulsatingEffect(0.1f, 1, 3, false), ph::Adopt);
        pulse->SetFading(c.fading);
        // Without this the pulse of the previous case would still be registered and start as well.
        element->RemoveAllEventListeners();
        element->SetEffect("Pulse", pulse.get());
        Fire("Pulse");
        // Three runs of one second fit into 4 seconds with time to spare, so the end is covered
        // too. Steps of 0.125 are exact in binary and add up without rounding.
        const std::vector<float> peaks = PeaksOver(pulse->GetId(), 4, 0.125f);
        ASSERT_EQ(peaks.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(peaks[i], 2 * c.peaks[i], 2e-3) << "run " << i + 1;
        EXPECT_EQ(Manager()->GetInstanceById(pulse->GetId()), nullptr);
        EXPECT_FLOAT_EQ(element->GetScaleX(), 2);
        EXPECT_FLOAT_EQ(element->GetScaleY(), 2);
    }
}

TEST_F(GUIEffectTest, ALoopedPulsationNeverEndsNorShrinks)
{
    ph::Pointer<PulsatingEffect> pulse(new PulsatingEffect(0.1f, 1, 3, true), ph::Adopt);
    // Looping overrides the 3 repeats passed in, and -1 stands for no end.
    EXPECT_EQ(pulse->GetRepeatCount(), -1);
    element->SetEffect("Pulse", pulse.get());
    Fire("Pulse");
    const std::vector<float> peaks = PeaksOver(pulse->GetId(), 10, 0.125f);
    // The last run has only begun.
    ASSERT_EQ(peaks.size(), 11u);
    // Ten seconds complete ten runs and open the eleventh, which has not reached its peak and is
    // left out.
    for (size_t i = 0; i + 1 < peaks.size(); ++i)
        EXPECT_NEAR(peaks[i], 1.1f, 1e-3) << "run " << i + 1;
    EXPECT_TRUE(Manager()->GetInstanceById(pulse->GetId())->IsRunning());
}

TEST_F(GUIEffectTest, DescriptionsIdsAndLogLines)
{
    // Ids come from a global counter that other tests advance too, so the expected ids are
    // relative to its present value.
    const int first = EngineContext::effectIdCounter;
    {
        ph::Pointer<FadeEffect> fade(new FadeEffect(0.5f), ph::Adopt);
        ph::Pointer<PulsatingEffect> pulse(new PulsatingEffect(0.2f, 1, 4, false), ph::Adopt);
        EXPECT_EQ(fade->GetId(), first);
        EXPECT_EQ(pulse->GetId(), first + 1);
        EXPECT_EQ(EngineContext::effectIdCounter, first + 2);
        EXPECT_EQ(fade->GetRepeatCount(), 1);
        EXPECT_FALSE(fade->IsLooped());
        EXPECT_EQ(pulse->GetRepeatCount(), 4);
        EXPECT_FALSE(fade->IsSuspendTarget());
        EXPECT_FALSE(pulse->IsSuspendTarget());
        EXPECT_TRUE(pulse->IsFading());
    }
    std::vector<std::string> effectLines;
    // Keeps the lines that the effects log about themselves and cuts what precedes the marker.
    for (const std::string& line : log.Lines())
        if (line.find("Effect[0x") != std::string::npos)
            effectLines.push_back(line.substr(line.find("-----") != std::string::npos ? line.find("-----")
                                                                                      : line.find("+++++")));
    // Three lines for creation and three for destruction: FadeEffect adds one of its own to that
    // of its base, while PulsatingEffect logs through the base alone.
    ASSERT_EQ(effectLines.size(), 6u);
    // Creation base first, destruction base last; the id is in hexadecimal.
    EXPECT_EQ(effectLines[0].substr(0, 18), "+++++ GUIEffect[0x");
    EXPECT_EQ(effectLines[1].substr(0, 19), "+++++ FadeEffect[0x");
    EXPECT_EQ(effectLines[2].substr(0, 18), "+++++ GUIEffect[0x");
    EXPECT_EQ(effectLines[3].substr(0, 18), "----- GUIEffect[0x"); // the pulsation goes first
    EXPECT_EQ(effectLines[4].substr(0, 19), "----- FadeEffect[0x");
    EXPECT_EQ(effectLines[5].substr(0, 18), "----- GUIEffect[0x");
    char id[16];
    std::snprintf(id, sizeof id, "%X", first + 1);
    EXPECT_NE(effectLines[2].find(std::string("] created id: ") + id), std::string::npos) << effectLines[2];
}

TEST_F(GUIEffectTest, RunsWithoutLengthOrWithBadNumbersEndAtOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        GUIEffect* effect;
        float opacity, scale;
    };
    // All effects are made up front, and each is adopted when its turn comes in the loop. The
    // expected values are those of an untouched element.
    const Case cases[] = {
        {"fade in of 0", new FadeEffect(0), 1, 1},
        {"fade of NaN", new FadeEffect(nan), 1, 1},
        {"pulse of 0", new PulsatingEffect(0.1f, 0, 3, false), 1, 1},
        {"looped pulse of -1", new PulsatingEffect(0.1f, -1, 3, true), 1, 1},
        {"pulse of NaN amplitude", new PulsatingEffect(nan, 1, 1, false), 1, 1},
        {"pulse of 0 repeats", new PulsatingEffect(0.1f, 1, 0, false), 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ph::Pointer<GUIEffect> effect(c.effect, ph::Adopt);
        element->RemoveAllEventListeners();
        element->SetEffect("Go", effect.get());
        Fire("Go");
        // Twelve steps make 1.5 seconds, longer than the one second that some of these effects
        // have. Finiteness is checked after each step, so a NaN that a later reset hides would
        // still be noticed.
        for (int i = 0; i < 12; ++i)
        {
            Manager()->Update(0.125f);
            EXPECT_TRUE(std::isfinite(element->GetScaleX()));
        }
        EXPECT_EQ(Manager()->GetInstanceById(effect->GetId()), nullptr);
        EXPECT_FLOAT_EQ(element->GetOpacity(), c.opacity);
        EXPECT_FLOAT_EQ(element->GetScaleX(), c.scale);
        EXPECT_FALSE(element->IsSuspended());
    }
    // Only the NaN duration is reported; 0 and -1 are finite and end the run without this message.
    EXPECT_EQ(Lines("the duration is not a finite number"), 1u);
    EXPECT_EQ(Lines("the amplitude is not a finite number"), 1u);
}

TEST_F(GUIEffectTest, OnlyGameGUIElementsRunEffectsAndDeadOnesAreLetGo)
{
    ph::Pointer<FadeEffect> fade(new FadeEffect(1), ph::Adopt);
    EventDispatcher plain;
    plain.addEventListener("Show", fade.get());
    // The dispatch counts as handled because a listener was there, but a dispatcher that is no GUI
    // element gets no instance.
    EXPECT_TRUE(Fire("Show", &plain));
    EXPECT_EQ(Manager()->GetInstanceCount(), 0u);

    // An element that dies while its fade runs is finished and released.
    MorvexGUIElement* doomed = new MorvexGUIElement();
    const ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    // The parent takes its own reference, so after the Release below it is the only owner.
    parent->Add(doomed);
    doomed->Release();
    doomed->SetEffect("Show", fade.get());
    Fire("Show", doomed);
    // One reference is the parent's, the other the running instance's.
    EXPECT_EQ(doomed->GetRefCount(), 2);
    {
        // Lets go of references that Destroy leaves to autorelease, so the count below is final.
        ph::AutoreleasePool inner;
        doomed->Destroy();
    }
    EXPECT_EQ(doomed->GetRefCount(), 1);
    // The instance still holds the element and has not ended yet. The next update notices the
    // destruction and releases it, so doomed must not be used after that.
    EXPECT_TRUE(doomed->IsSuspended());
    Manager()->Update(0.1f);
    EXPECT_EQ(Manager()->GetInstanceCount(), 0u);
}

} // namespace
