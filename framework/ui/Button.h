#pragma once
// An image button: one texture shown whole, or as a vertical strip of four
// state frames (normal, hover, pressed, disabled), with a caption and a hint
// that are child text fields. It clicks by the control's click rule, and its
// hit test follows the image's alpha.
#include "framework/ui/GUIControl.h"
#include "render/Animation.h"

namespace wf
{

class TextField;

enum ButtonMode
{
    ButtonSingleFrame = 0,
    ButtonFourStates = 1
};

class Button : public GUIControl
{
public:
    // Named `name`, with an empty caption and a hidden empty hint as children;
    // a texture name that is not empty gives the four-state layout.
    Button(const ph::string& name, const ph::string& textureName);
    ~Button() override;

    bool Update(float dt) override;
    void RenderSelf() override;
    bool UpdateTransform(unsigned stamp) override;
    bool HitTest(ph::Vector<float> point) override;

    TextField* GetCaption() const { return m_caption; }
    TextField* GetHint() const { return m_hint; }
    const ph::string& GetTitle() const;
    void SetTitle(const ph::string& title);

    // Neither form lays the image out again: SetMode does that.
    void SetTexture(const ph::string& textureName);
    // Retained; null clears.
    void SetTexture(pr::Animation* animation);
    pr::Animation* GetTexture() const { return m_texture.get(); }

    // A mode already set changes nothing; other values than the two modes are
    // stored and change nothing else.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }

    // The frame's corners in layout coordinates, top-left then clockwise.
    const ph::Vector<float>* GetCorners() const { return m_corners; }

private:
    // An animation with an image to draw.
    bool HasImage() const { return m_texture && m_texture->GetTexture(); }

    int m_mode;
    TextField* m_caption; // held by the tree as a child
    TextField* m_hint;    // held by the tree as a child
    ph::Pointer<pr::Animation> m_texture;
    ph::Vector<float> m_corners[4];
};

} // namespace wf
