#pragma once
// A progress bar with a knob that the mouse drags along the track. The drag
// runs on the application's mouse tracking; the slider fires its action on
// every move while continuous, and in every case once at the release.
#include "framework/ui/ProgressBar.h"

namespace wf
{

class Slider : public ProgressBar
{
public:
    enum
    {
        FlagHorizontal = 1,
        FlagContinuous = 2,
        FlagDragging = 4
    };

    // Horizontal, not continuous, knob size 0.
    Slider();
    ~Slider() override;

    // The progress bar, then the knob.
    void RenderSelf() override;
    // Starts a drag while enabled; always handled.
    bool HandleLeftMouseDown(InputEvent* event) override;

    int GetKnobSize() const { return m_knobSize; }
    void SetKnobSize(int size) { m_knobSize = size; }
    bool IsContinuous() const { return (m_sliderFlags & FlagContinuous) != 0; }
    void SetContinuous(bool on) { SetSliderFlag(FlagContinuous, on); }
    bool IsHorizontal() const { return (m_sliderFlags & FlagHorizontal) != 0; }
    void SetHorizontal(bool on) { SetSliderFlag(FlagHorizontal, on); }
    bool IsDragging() const { return (m_sliderFlags & FlagDragging) != 0; }

    // The slider's own background slot: stored, not drawn (the bar's own
    // background, set through ProgressBar::SetBackgroundTexture, is).
    void SetBackgroundTexture(const ph::string& textureName);
    pr::Animation* GetSliderBackgroundTexture() const { return m_sliderBackgroundTexture.get(); }

    pr::Animation* GetKnobTexture() const { return m_knobTexture.get(); }
    void SetKnobTexture(const ph::string& textureName);
    // Retained; null clears.
    void SetKnobTexture(pr::Animation* animation) { m_knobTexture = animation; }

    // The knob's centre in the drawn rectangle for the current value.
    ph::Vector<float> GetKnobPosition() const;

    // The drag's two handlers, called by the mouse tracking.
    void DragMoved(ph::Vector<float> point);
    void DragEnded(ph::Vector<float> point);

private:
    void SetSliderFlag(unsigned bit, bool on)
    {
        m_sliderFlags = on ? (m_sliderFlags | bit) : (m_sliderFlags & ~bit);
    }
    void BeginDrag();

    unsigned m_sliderFlags;
    int m_knobSize;
    ph::Pointer<pr::Animation> m_sliderBackgroundTexture;
    ph::Pointer<pr::Animation> m_knobTexture;
};

} // namespace wf
