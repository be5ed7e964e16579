#include "framework/ui/Slider.h"

#include "foundation/Log.h"

namespace wf
{

namespace
{

// A drag handler that keeps its slider alive: the application holds the
// handlers until the release, and the slider may meanwhile leave the tree
// (an action that closes its screen) without the next move reaching freed
// memory.
class DragHandler : public InvocationArg<ph::Vector<float>>
{
public:
    typedef void (Slider::*Function)(ph::Vector<float>);

    DragHandler(Slider* slider, Function function) : m_slider(slider), m_function(function) {}

    void* GetTarget() const override { return m_slider.get(); }
    void Invoke(ph::Vector<float> point) override { ((*m_slider).*m_function)(point); }

private:
    ph::Pointer<Slider> m_slider;
    Function m_function;
};

} // namespace

Slider::Slider() : m_sliderFlags(FlagHorizontal), m_knobSize(0) {}

Slider::~Slider() {}

void Slider::SetBackgroundTexture(const ph::string& textureName)
{
    m_sliderBackgroundTexture = MakeTexture("Slider", textureName);
}

void Slider::SetKnobTexture(const ph::string& textureName)
{
    m_knobTexture = MakeTexture("Slider", textureName);
}

ph::Vector<float> Slider::GetKnobPosition() const
{
    const ph::Rect_t<float> r = GetDrawnRect();
    const float k = static_cast<float>(m_knobSize);
    if (IsHorizontal())
        return ph::Vector<float>(r.origin.x + k / 2 + (r.size.x - k) * m_value, r.origin.y + r.size.y / 2);
    return ph::Vector<float>(r.origin.x + r.size.x / 2, r.origin.y + k / 2 + (r.size.y - k) * m_value);
}

void Slider::RenderSelf()
{
    BeginClip();
    const float opacity = GetWorldOpacity();
    RenderBar(GetDrawnRect(), opacity);
    if (Drawable(m_knobTexture.get()))
    {
        const ph::Vector<float> knob = GetKnobPosition();
        m_knobTexture->RenderWithAlpha(knob.x, knob.y, opacity);
    }
    EndClip();
}

bool Slider::HandleLeftMouseDown(InputEvent*)
{
    if (IsEnabled())
        BeginDrag();
    return true;
}

void Slider::BeginDrag()
{
    ControlHost* host = ControlHost::Get();
    if (!host)
    {
        LOG(1) << "Slider: no application tracks the mouse; the drag does not start";
        return;
    }
    SetSliderFlag(FlagDragging, true);
    ph::Pointer<DragHandler> move(new DragHandler(this, &Slider::DragMoved), ph::Adopt);
    ph::Pointer<DragHandler> end(new DragHandler(this, &Slider::DragEnded), ph::Adopt);
    host->BeginMouseTracking(move.get(), end.get());
}

void Slider::DragMoved(ph::Vector<float> p)
{
    const ph::Rect_t<float> r = GetDrawnRect();
    const float k = static_cast<float>(m_knobSize);
    const float start = IsHorizontal() ? p.x - r.origin.x : p.y - r.origin.y;
    const float track = (IsHorizontal() ? r.size.x : r.size.y) - k;
    // A knob as long as the track (or longer) leaves no room to move: the
    // value stays at the start rather than dividing by zero.
    SetValue(track > 0.0f ? (start - k / 2) / track : 0.0f);
    if (IsContinuous() && IsEnabled())
        FireAction();
}

void Slider::DragEnded(ph::Vector<float>)
{
    SetSliderFlag(FlagDragging, false);
    if (IsEnabled())
        FireAction();
}

} // namespace wf
