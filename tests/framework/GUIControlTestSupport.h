#pragma once
// Helpers of the control tests: an engine that records quads and clips and
// answers the input polls from a script of keys and characters, a sound that
// records its stops and plays, and an action that records its calls.
#include "framework/AudioTrack.h"
#include "framework/GUIControl.h"
#include "tests/render/RenderTestSupport.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace controltest
{

class InputEngine : public rendertest::RecordingEngine
{
public:
    bool Input_KeyDown(int key) override
    {
        polledKeys.push_back(key);
        return keysDown.count(key) != 0;
    }
    int Input_GetChar() override
    {
        ++charPolls;
        return typed;
    }

    std::set<int> keysDown;
    std::vector<int> polledKeys;
    int typed = 0;
    int charPolls = 0;
};

// Records "stop" and "play" into a shared journal.
class FakeSound : public wf::AudioTrack
{
public:
    FakeSound(const std::string& name, std::vector<std::string>* journal) : wf::AudioTrack(name), m_journal(journal)
    {
    }
    void Play() override { m_journal->push_back(m_name + " play"); }
    bool IsPlaying() override { return false; }
    void Pause() override {}
    void Stop() override { m_journal->push_back(m_name + " stop"); }
    void Update(float, float) override {}
    float GetPosition() override { return 0; }

private:
    std::vector<std::string>* m_journal;
};

// Writes "action" into the journal, then runs the optional extra step.
class RecordingAction : public wf::GUIControl::Action
{
public:
    RecordingAction(std::vector<std::string>* journal, const std::string& word = "action")
        : m_journal(journal), m_word(word)
    {
    }
    void Invoke(wf::GUIControl* control) override
    {
        m_journal->push_back(m_word);
        lastControl = control;
        if (then)
            then(control);
    }

    wf::GUIControl* lastControl = nullptr;
    std::function<void(wf::GUIControl*)> then;

private:
    std::vector<std::string>* m_journal;
    std::string m_word;
};

inline std::string Join(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

} // namespace controltest
