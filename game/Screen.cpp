/*
 * Gives every screen its sprite creation, name lookup, stack exit and default fades. Control runs
 * mostly from FadeOut: it leaves the stack through Unload, then hands the rest to two children, an
 * opacity animator and a timer, which UpdateChildren drives until the timer calls Destroy. The
 * screen and its ScreenStack point at each other, and the stack clears m_stack when it lets the
 * screen go.
 */
#include "game/Screen.h"

#include "foundation/Log.h"
#include "framework/scene/Animator.h"
#include "framework/scene/SpriteElement.h"
#include "framework/scene/Timer.h"
#include "framework/script/Invocation.h"
#include "game/ScreenStack.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <set>

namespace
{

// Shared by the opacity ramp and the timer in FadeOut, so that the screen is destroyed as its
// opacity reaches 0.
const float FadeDuration = 0.25f;
const int SearchBudget = 10000;

// An animator on the screen's opacity from `from` to `to`, played at once;
// the screen's child list keeps it.
void AddOpacityRamp(Screen* screen, float from, float to)
{
    wf::Animator* animator = wf::CreateAnimator();
    animator->SetKey(wf::TraceOpacity, 0.0f, from);
    animator->SetKey(wf::TraceOpacity, FadeDuration, to);
    screen->Add(animator);
    animator->Play();
}

} // namespace

ph::string ScreenAddress(const void* address)
{
    // Two characters of prefix, at most 16 digits and the terminator need 19 bytes. Address 0x1A2B
    // prints as 0x00001A2B.
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

Screen::Screen(const ph::string& name) : m_entered(false), m_stack(nullptr), m_loaded(false)
{
    SetName(name);
    LOG(2) << "+++ created Screen [" << ScreenAddress(this) << "] {" << GetName() << "}";
}

Screen::~Screen()
{
    LOG(2) << "--- deleted Screen [" << ScreenAddress(this) << "] {" << GetName() << "}";
}

bool Screen::Update(float dt)
{
    if (m_dead)
        return false;
    UpdateChildren(dt);
    // Read again because updating the children may end the screen, as the timer from FadeOut does.
    return !m_dead;
}

bool Screen::HitTest(ph::Vector<float> /*point*/)
{
    return true;
}

wf::SpriteElement* Screen::CreateObject(const ph::string& name, pr::Animation* animation, float x, float y,
                                        int z, float angleDegrees, float scaleX, float scaleY)
{
    wf::SpriteElement* sprite = new wf::SpriteElement();
    sprite->SetName(name);
    sprite->SetAnimation(animation);
    sprite->SetPosition(ph::Vector<float>(x, y));
    sprite->SetZ(z);
    // Callers pass degrees and the sprite takes radians: 90 becomes about 1.5708.
    sprite->SetAngle(angleDegrees * 3.1415927f / 180.0f);
    sprite->SetScaleVector(ph::Vector<float>(scaleX, scaleY));
    Add(sprite);
    sprite->SetNextResponder(this);
    sprite->Autorelease();
    return sprite;
}

wf::Element* Screen::GetElementByName(const ph::string& name) const
{
    return dynamic_cast<wf::Element*>(GetChildByName(name, true));
}

wf::Element* Screen::FindFirstElementByString(const ph::string& text) const
{
    return FindFirstElement(const_cast<Screen*>(this), [&text](wf::Element* element)
                            { return element->GetName().find(text) != ph::string::npos; });
}

// Remove also calls Leave and clears m_stack, so a second Unload does nothing.
void Screen::Unload()
{
    if (m_stack)
        m_stack->Remove(this);
}

void Screen::FadeIn()
{
    AddOpacityRamp(this, 0.0f, 1.0f);
}

void Screen::FadeOut()
{
    // The fade's children keep the screen's tree alive while it runs, and the
    // stack entry may hold the last reference other than the tree's.
    const ph::Pointer<Screen> keep(this);
    Unload();
    AddOpacityRamp(this, 1.0f, 0.0f);
    wf::Timer* timer = new wf::Timer(wf::MakeInvocation(this, &wf::Element::Destroy), FadeDuration);
    timer->SetCyclic(false);
    Add(timer);
    timer->Release();
    // The stack stops a covered screen and calls Go only on the one it uncovers. A screen fading
    // out from below the top gets no such call, so it is made here.
    Go();
}

ScreenStack* Screen::GetScreenStack() const
{
    LOG(1) << "getting screen stack from " << GetName();
    return m_stack;
}

void Screen::SetScreenStack(ScreenStack* stack)
{
    LOG(1) << "clearing screen stack for " << GetName();
    m_stack = stack;
}

// Walks depth first with an explicit stack. An element with children stays on the stack while they
// are searched and is tested when it surfaces again. For a root with children A and B the steps
// are: expand root, test A, test B, test root, so four steps for three elements.
wf::Element* FindFirstElement(wf::Element* root, const std::function<bool(wf::Element*)>& predicate)
{
    if (!root)
        return nullptr;
    // Entries are held while the search runs: a predicate may reshape the tree.
    std::deque<ph::Pointer<wf::Object>> pending;
    std::set<const wf::Element*> visited;
    pending.push_back(ph::Pointer<wf::Object>(root));
    for (int budget = SearchBudget; budget > 0 && !pending.empty(); --budget)
    {
        wf::Object* node = pending.back().get();
        wf::Element* element = dynamic_cast<wf::Element*>(node);
        if (!element)
        {
            pending.pop_back();
            continue;
        }
        // The insert succeeds only on the first meeting, which stops a parent from being expanded
        // again when it resurfaces.
        if (element->GetChildCount() > 0 && visited.insert(element).second)
        {
            // Pushed last to first, so that the first child is on top and is searched first.
            for (size_t i = element->GetChildCount(); i > 0; --i)
            {
                wf::Object* child = element->GetChildAt(i - 1);
                if (child)
                    pending.push_back(ph::Pointer<wf::Object>(child));
            }
            continue;
        }
        if (predicate(element))
            return element;
        pending.pop_back();
    }
    return nullptr;
}
