#pragma once
// The arithmetic of frame animations, apart from any texture or engine: how
// the play modes step through the frames, and where a frame's cell lies.
//
// Mode bits: 1 reverse, 2 ping-pong, 4 loop.

namespace pr
{

struct AnimationPlayState
{
    bool playing;
    signed char direction; // +1 or -1
    float time;            // accumulated since the last step
    int frame;             // the frame shown
};

// Advances `state` by dt seconds with `frameTime` seconds per frame and
// returns the frame to show, not yet wrapped into 0..frameCount-1. A frame
// time that is not a positive finite number never steps, and whole cycles of
// a looping mode are skipped at once, so no dt can make the stepping run long.
int StepAnimation(int mode, int frameCount, float frameTime, float dt, AnimationPlayState& state);

// `n` wrapped into 0..frameCount-1 (a truncating remainder, then made
// non-negative); 0 for a frame count below 1.
int WrapFrame(int n, int frameCount);

// Column and row of a frame's cell: cells of the frame's size laid out left to
// right, then top to bottom, with as many columns as whole frames fit across
// the image. A frame narrower than one pixel or wider than the image has all
// its frames in the first cell.
void FrameCell(int frame, float imageWidth, float frameWidth, int& column, int& row);

} // namespace pr
