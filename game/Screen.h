#pragma once
// One full layer of the game (a menu, a level, a message box). Screens are
// children of the application like any element; the stack they are pushed on
// decides which one gets the keyboard. Concrete screens are script-driven; this
// base holds what calls no script: sprite creation, element search, stack
// membership and the default fades.
#include "foundation/String.h"
#include "framework/scene/Element.h"

#include <functional>

namespace pr
{
class Animation;
}

namespace wf
{
class SpriteElement;
}

class ScreenStack;

class Screen : public wf::Element
{
public:
    explicit Screen(const ph::string& name);
    ~Screen() override;

    bool Update(float dt) override;
    // A screen takes every point that none of its front children takes.
    bool HitTest(ph::Vector<float> point) override;

    // A sprite child named `name`; its unhandled input goes on to the screen.
    // The creation reference is in the current pool: the child list keeps it.
    virtual wf::SpriteElement* CreateObject(const ph::string& name, pr::Animation* animation, float x,
                                            float y, int z, float angleDegrees, float scaleX, float scaleY);
    virtual wf::Element* GetElementByName(const ph::string& name) const;
    // The first element, children before their parents and the screen last,
    // whose name contains `text`.
    virtual wf::Element* FindFirstElementByString(const ph::string& text) const;
    virtual bool Load() = 0;
    // Leaves the stack, if on one.
    virtual void Unload();
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    // 0.25 s opacity ramp up.
    virtual void FadeIn();
    // Leaves the stack at once, fades out over 0.25 s, then destroys itself.
    virtual void FadeOut();

    // Called by a stack that has just taken the screen: a script-made screen
    // then stops depending on its script value for its life.
    virtual void OnHeldByStack() {}

    ScreenStack* GetScreenStack() const;
    void SetScreenStack(ScreenStack* stack);
    // The stack without the log line, for the engine's own checks.
    ScreenStack* StackOf() const { return m_stack; }

    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    bool IsEntered() const { return m_entered; }

protected:
    bool m_entered;

private:
    ScreenStack* m_stack;
    bool m_loaded;
};

// The first element of root's subtree, in the order of
// Screen::FindFirstElementByString, that the predicate accepts; null when none
// is found within 10000 steps.
wf::Element* FindFirstElement(wf::Element* root, const std::function<bool(wf::Element*)>& predicate);

// "0x" and the address in at least 8 upper-case hexadecimal digits.
ph::string ScreenAddress(const void* address);
