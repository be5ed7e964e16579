#pragma once
// The screens currently shown, bottom first; the top one gets the keyboard.
// Every pushed screen also becomes a child of the owner (the game
// application), so screens are updated, drawn and hit-tested as part of its
// tree; leaving the stack does not take a screen out of that tree.
#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"

#include <exception>
#include <functional>
#include <list>

namespace wf
{
class CompositeObject;
class Object;
} // namespace wf

class Screen;

class ScreenStack : public ph::RefCounter
{
public:
    // Run after each push, removal and clearing, so that the owner can make
    // the new top screen its first responder.
    typedef std::function<void()> FirstResponderUpdate;

    explicit ScreenStack(wf::CompositeObject* owner, FirstResponderUpdate updateFirstResponder = {});
    ~ScreenStack() override;

    // Loads the screen on its first successful push (a failed load pushes
    // nothing), pauses the covered top when asked, and places the screen one
    // z above it unless it has a z of its own.
    void Push(Screen* screen, bool pauseCovered);
    // Leaves the screen and takes it off the stack; removing the top resumes
    // the screen below. A screen on no entry of this stack is only left.
    void Remove(Screen* screen);
    // Removes the top screen and returns it (null on an empty stack).
    Screen* Pop();
    Screen* Top() const;
    // Every screen leaves, top first, and is taken out of the owner's tree.
    void Clear();
    wf::Object* GetRoot() const;

    int GetCount() const { return m_count; }
    size_t Size() const { return m_screens.size(); }

private:
    void UpdateFirstResponder();
    void LeaveScreen(Screen* screen, std::exception_ptr& failure);
    // Remove; with handBack the screen also goes to the current pool once, so
    // that it outlives the call for the script that popped it.
    void RemoveScreen(Screen* screen, bool handBack);

    int m_count;
    std::list<ph::Pointer<Screen>> m_screens;
    wf::CompositeObject* m_owner;
    FirstResponderUpdate m_updateFirstResponder;
};
