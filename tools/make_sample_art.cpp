// Generator of the sample game's pictures: backgrounds, objects, buttons,
// cursors and control parts, all drawn in code (gradients, rectangles,
// ellipses and polygons with soft edges) and written as RGBA PNG files.
//
// Run by hand through tools/make_sample_game.sh; the outputs are committed.
//   make_sample_art DATA_FOLDER
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Pictures are painted back to front on a Canvas and then written out. Each Canvas::Shape call
// takes two functions of a pixel centre: a signed distance, mostly from Box, Ellipse, Ring or
// Polygon, and a paint, mostly from Solid or Vertical. Shape turns the distance into coverage and
// Blend lays the colour over what is already there, so the order of calls within a picture decides
// what stays visible. Coordinates are in pixels from the top-left corner, with y growing downward.
// A failed write is reported and carried up to the exit code, but the remaining pictures are still
// made.
struct Colour
{
    // Straight colour, not multiplied by alpha, with 0..1 as the nominal range. Nothing clamps it
    // before Byte.
    float r, g, b, a;
};

// The colour channels are 0..255 but alpha is already 0..1.
Colour Rgb(int r, int g, int b, float a = 1.0f)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// Alpha is mixed like the other channels. t is not clamped here, so callers keep it within 0..1.
Colour Mix(const Colour& x, const Colour& y, float t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

class Canvas
{
public:
    // All pixels start fully transparent, so whatever no shape touches stays see-through in the
    // PNG.
    Canvas(int width, int height)
        : m_width(width), m_height(height), m_pixels(size_t(width) * height, {0, 0, 0, 0})
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // "Over" compositing of one colour with a coverage of 0..1.
    void Blend(int x, int y, const Colour& c, float coverage)
    {
        // Pixels off the canvas are dropped silently.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.0f)
            return;
        Colour& d = m_pixels[size_t(y) * m_width + x];
        // Coverage scales the paint's own alpha: a 0.6 paint at half coverage acts as 0.3.
        const float a = c.a * std::min(coverage, 1.0f);
        // For example, 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        const float out = a + d.a * (1.0f - a);
        // A fully transparent paint on an empty pixel would otherwise divide by zero below.
        if (out <= 0.0f)
            return;
        // Each colour is weighted by its alpha and the sum divided by the new alpha, which keeps
        // the result straight. On an empty pixel this yields exactly the paint's colour, so soft
        // rims do not darken.
        d.r = (c.r * a + d.r * d.a * (1.0f - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1.0f - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1.0f - a)) / out;
        // Alpha is stored last because the three lines above still need the old value.
        d.a = out;
    }

    // Every pixel whose centre gets a coverage from `shape` (a signed distance:
    // negative inside, in pixels) is painted with `paint` at that place.
    void Shape(const std::function<float(float, float)>& distance,
               const std::function<Colour(float, float)>& paint, int x0 = 0, int y0 = 0, int x1 = -1,
               int y1 = -1)
    {
        // A negative limit stands for the canvas edge. x1 and y1 are exclusive.
        if (x1 < 0)
            x1 = m_width;
        if (y1 < 0)
            y1 = m_height;
        // The rectangle is cut to the canvas, so it may hang over any side.
        for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x)
            {
                // Sampling at centres makes whole-number edges crisp: the first pixel inside such
                // an edge is 0.5 deep and gets full coverage.
                const float px = x + 0.5f, py = y + 0.5f;
                // The soft edge is one pixel wide: distance -0.5 gives 1, 0 gives 0.5, and 0.5
                // gives 0.
                const float coverage = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f);
                if (coverage > 0.0f)
                    Blend(x, y, paint(px, py), coverage);
            }
    }

    bool Write(const std::string& path) const
    {
        std::vector<unsigned char> bytes(m_pixels.size() * 4);
        for (size_t i = 0; i < m_pixels.size(); ++i)
        {
            const Colour& c = m_pixels[i];
            bytes[i * 4 + 0] = Byte(c.r);
            bytes[i * 4 + 1] = Byte(c.g);
            bytes[i * 4 + 2] = Byte(c.b);
            bytes[i * 4 + 3] = Byte(c.a);
        }
        // The last argument is the length of a row in bytes, as the rows are packed without
        // padding. A result of 0 means failure.
        const bool ok = stbi_write_png(path.c_str(), m_width, m_height, 4, bytes.data(), m_width * 4) != 0;
        if (ok)
            std::printf("%s: %dx%d\n", path.c_str(), m_width, m_height);
        else
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return ok;
    }

private:
    static unsigned char Byte(float v)
    {
        // Clamping comes first, since a value outside 0..255 would not fit the byte. 0.5 becomes
        // 127.5 and rounds to 128.
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }

    int m_width, m_height;
    // Row by row from the top: pixel (x, y) is at y * m_width + x.
    std::vector<Colour> m_pixels;
};

// Signed distances.
std::function<float(float, float)> Box(float x, float y, float w, float h, float radius = 0.0f)
{
    // Captured by value, as the returned function outlives the parameters.
    return [=](float px, float py)
    {
        const float cx = x + w / 2, cy = y + h / 2;
        // Measured from an inner box shrunk by the radius on each side, so the radius must not
        // exceed half the shorter side.
        const float qx = std::fabs(px - cx) - (w / 2 - radius), qy = std::fabs(py - cy) - (h / 2 - radius);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // The first term counts outside the inner box, the second inside it; taking off the radius
        // grows it back with round corners. For Box(0, 0, 200, 340, 8) at (0.5, 0.5), qx and qy
        // are both 7.5, so the result is 10.6 - 8 = 2.6 and the corner pixel stays empty.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

std::function<float(float, float)> Ellipse(float cx, float cy, float rx, float ry)
{
    return [=](float px, float py)
    {
        const float dx = (px - cx) / rx, dy = (py - cy) / ry;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Exact for circles, an approximation otherwise. With radii 60 and 14, one pixel past the
        // long end measures only 14 / 60 = 0.23, so the rim is softer there. Both radii must be
        // above zero.
        return (d - 1.0f) * std::min(rx, ry);
    };
}

std::function<float(float, float)> Ring(float cx, float cy, float radius, float thickness)
{
    // The radius runs along the middle of the band: radius 13 with thickness 7 covers 9.5 to 16.5
    // from the centre.
    return [=](float px, float py)
    { return std::fabs(std::hypot(px - cx, py - cy) - radius) - thickness / 2; };
}

// A convex or concave polygon by the even-odd rule, with a distance to its
// nearest edge for the soft rim.
std::function<float(float, float)> Polygon(std::vector<std::pair<float, float>> points)
{
    // The points are copied into the function, so callers may pass a temporary list.
    return [points](float px, float py)
    {
        bool inside = false;
        float best = 1e9f;
        // j trails i by one and starts at the last point, which closes the outline without
        // repeating the first point.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const float xi = points[i].first, yi = points[i].second;
            const float xj = points[j].first, yj = points[j].second;
            // Counts edges crossed by a ray going right from the pixel. The first test is true
            // only when the ends lie on different sides of py, so the division never meets a level
            // edge with yj equal to yi.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                inside = !inside;
            const float ex = xj - xi, ey = yj - yi;
            // Position of the nearest point along the edge, held to 0..1 so that beyond an end the
            // distance is taken to the corner.
            const float t = std::clamp(((px - xi) * ex + (py - yi) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            best = std::min(best, std::hypot(px - xi - t * ex, py - yi - t * ey));
        }
        // The sign comes from the crossing count alone, so the points may run clockwise or the
        // other way.
        return inside ? -best : best;
    };
}

std::function<Colour(float, float)> Solid(Colour c)
{
    return [c](float, float) { return c; };
}

std::function<Colour(float, float)> Vertical(Colour top, Colour bottom, float y0, float y1)
{
    // y0 and y1 are canvas positions, not relative to the shape, and must differ. From 380 to 540,
    // a pixel at 460 gets the halfway colour. Above and below the range the end colours hold.
    return [=](float, float py) { return Mix(top, bottom, std::clamp((py - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

void Fill(Canvas& c, const std::function<Colour(float, float)>& paint)
{
    // A constant distance of -1 gives every pixel full coverage.
    c.Shape([](float, float) { return -1.0f; }, paint);
}

// A small deterministic generator, so that the outputs are the same on every run.
struct Random
{
    // Set by the caller as the seed; the same seed repeats the same sequence.
    uint32_t state;
    float Next()
    {
        // Relies on unsigned overflow wrapping modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, and dividing by 2^24 gives 0 up to but not
        // including 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

bool TitleBackground(const std::string& path)
{
    Canvas c(960, 540);
    Fill(c, Vertical(Rgb(10, 14, 40), Rgb(70, 40, 90), 0, 540));
    Random random{7};
    for (int i = 0; i < 140; ++i)
    {
        // The order of the Next calls is part of the picture: adding or moving one changes this
        // star and those after it. Stars stay above y = 330.
        const float x = random.Next() * 960, y = random.Next() * 330, r = 0.6f + random.Next() * 1.4f;
        c.Shape(Ellipse(x, y, r, r), Solid(Rgb(255, 250, 220, 0.5f + random.Next() * 0.5f)));
    }
    c.Shape(Ellipse(760, 110, 46, 46), Solid(Rgb(250, 240, 200)));
    // A sky-coloured disc, shifted right and up, covers most of the bright one and leaves a
    // crescent. It also hides stars behind it.
    c.Shape(Ellipse(780, 100, 42, 42), Vertical(Rgb(20, 22, 50), Rgb(40, 30, 70), 0, 540));
    // Both hills are centred below the canvas so that only their tops show, each peaking at y =
    // 420 (620 - 200 and 650 - 230).
    c.Shape(Ellipse(250, 620, 520, 200), Solid(Rgb(24, 18, 40)));
    c.Shape(Ellipse(800, 650, 480, 230), Solid(Rgb(32, 22, 48)));
    return c.Write(path);
}

bool HallBackground(const std::string& path)
{
    Canvas c(960, 540);
    // Warm walls, a wooden floor, a window with a night sky and a skirting.
    Fill(c, Vertical(Rgb(150, 92, 52), Rgb(120, 70, 40), 0, 380));
    c.Shape(Box(0, 380, 960, 160), Vertical(Rgb(96, 58, 30), Rgb(60, 34, 18), 380, 540));
    // Board joints every 120 pixels, partly transparent so that the floor's shading shows through.
    for (int i = 0; i < 8; ++i)
        c.Shape(Box(i * 120.0f, 380, 2, 160), Solid(Rgb(50, 28, 14, 0.6f)));
    // Painted after wall and floor, as it covers their join at y = 380.
    c.Shape(Box(0, 372, 960, 10), Solid(Rgb(70, 40, 20)));
    c.Shape(Box(90, 90, 200, 170, 6), Solid(Rgb(80, 50, 28)));
    c.Shape(Box(100, 100, 180, 150, 4), Vertical(Rgb(20, 30, 70), Rgb(60, 60, 110), 100, 250));
    // The two bars must follow the glass they divide.
    c.Shape(Box(186, 100, 8, 150), Solid(Rgb(80, 50, 28)));
    c.Shape(Box(100, 172, 180, 8), Solid(Rgb(80, 50, 28)));
    // A table for the key.
    c.Shape(Box(330, 300, 220, 16, 3), Solid(Rgb(70, 40, 20)));
    // The legs end at y = 406, below the floor line at 380, so the table stands in the room and
    // not against the wall.
    c.Shape(Box(345, 316, 14, 90), Solid(Rgb(60, 34, 18)));
    c.Shape(Box(521, 316, 14, 90), Solid(Rgb(60, 34, 18)));
    return c.Write(path);
}

bool StudyBackground(const std::string& path)
{
    Canvas c(960, 540);
    Fill(c, Vertical(Rgb(40, 92, 110), Rgb(30, 70, 86), 0, 390));
    c.Shape(Box(0, 390, 960, 150), Vertical(Rgb(60, 50, 70), Rgb(36, 30, 44), 390, 540));
    c.Shape(Box(0, 382, 960, 10), Solid(Rgb(20, 40, 50)));
    // Book shelves.
    c.Shape(Box(560, 80, 300, 290, 4), Solid(Rgb(70, 44, 26)));
    // One sequence runs through all shelves, so a change to one shelf's books also changes the
    // shelves after it.
    Random random{11};
    for (int shelf = 0; shelf < 3; ++shelf)
    {
        // Shelf spaces start at 96, 188 and 280, with each board 70 pixels lower.
        const float y = 96 + shelf * 92.0f;
        c.Shape(Box(570, y + 70, 280, 8), Solid(Rgb(50, 30, 16)));
        float x = 576;
        while (x < 840)
        {
            // Books are 10 to 24 wide and 46 to 68 high, so the tallest still fits in the 70
            // pixels above its board.
            const float w = 10 + random.Next() * 14, h = 46 + random.Next() * 22;
            const Colour book = Mix(Rgb(150, 40, 40), Rgb(40, 90, 150), random.Next());
            c.Shape(Box(x, y + 70 - h, w, h, 1), Solid(book));
            x += w + 2;
        }
    }
    return c.Write(path);
}

bool Key(const std::string& path)
{
    Canvas c(96, 48);
    const Colour gold = Rgb(240, 196, 60), dark = Rgb(160, 110, 20);
    c.Shape(Ring(22, 24, 13, 7), Solid(gold));
    // Starts at x = 34, inside the ring's outer edge at 38.5, so the two join without a gap.
    c.Shape(Box(34, 20, 56, 8, 2), Solid(gold));
    c.Shape(Box(70, 28, 7, 12, 1), Solid(gold));
    c.Shape(Box(82, 28, 7, 14, 1), Solid(gold));
    c.Shape(Box(36, 22, 50, 2), Solid(dark));
    return c.Write(path);
}

bool Door(const std::string& path, bool open)
{
    // Both states share the canvas size and the surround, so the pictures line up when one
    // replaces the other.
    Canvas c(200, 340);
    c.Shape(Box(0, 0, 200, 340, 8), Solid(Rgb(60, 36, 18)));
    if (open)
    {
        c.Shape(Box(12, 12, 176, 328), Vertical(Rgb(10, 10, 16), Rgb(30, 26, 30), 12, 340));
        // The door leaf swung open: its hinge side is 328 high and its far side 290, which gives
        // the perspective.
        c.Shape(Polygon({{12, 12}, {60, 30}, {60, 320}, {12, 340}}), Solid(Rgb(120, 74, 38)));
    }
    else
    {
        c.Shape(Box(12, 12, 176, 328, 4), Vertical(Rgb(130, 80, 40), Rgb(104, 62, 30), 12, 340));
        c.Shape(Box(30, 34, 140, 110, 4), Solid(Rgb(96, 56, 26)));
        c.Shape(Box(30, 170, 140, 140, 4), Solid(Rgb(96, 56, 26)));
        c.Shape(Ellipse(160, 180, 9, 9), Solid(Rgb(230, 190, 70)));
        c.Shape(Box(156, 196, 8, 16, 2), Solid(Rgb(20, 12, 8)));
    }
    return c.Write(path);
}

bool Chest(const std::string& path, bool open)
{
    Canvas c(220, 170);
    const Colour wood = Rgb(130, 74, 34), band = Rgb(200, 160, 60);
    if (open)
    {
        c.Shape(Box(10, 0, 200, 70, 10), Solid(Rgb(100, 56, 26)));
        // The light reaches down to y = 86; the body drawn later covers it from 80.
        c.Shape(Box(20, 62, 180, 24), Solid(Rgb(255, 220, 90)));
        c.Shape(Ellipse(110, 74, 60, 14), Solid(Rgb(255, 240, 160)));
    }
    else
        c.Shape(Box(10, 20, 200, 66, 16), Solid(wood));
    // Drawn after the lid in both states, because it overlaps the lower edge of the closed lid.
    c.Shape(Box(10, 80, 200, 88, 4), Solid(wood));
    c.Shape(Box(10, 80, 200, 8), Solid(band));
    c.Shape(Box(100, 90, 20, 26, 3), Solid(band));
    return c.Write(path);
}

bool Painting(const std::string& path)
{
    Canvas c(180, 140);
    c.Shape(Box(0, 0, 180, 140, 4), Solid(Rgb(190, 150, 60)));
    c.Shape(Box(12, 12, 156, 116), Vertical(Rgb(120, 170, 220), Rgb(230, 200, 150), 12, 128));
    c.Shape(Polygon({{12, 128}, {60, 60}, {100, 110}, {130, 80}, {168, 128}}), Solid(Rgb(60, 100, 60)));
    c.Shape(Ellipse(140, 40, 12, 12), Solid(Rgb(255, 230, 120)));
    return c.Write(path);
}

// The candle in two pictures of one frame size (48 x 120), drawn one over the
// other: the wax, and four frames side by side of its flame and wick, each a
// little taller or leaner. The flame flares on its own, the wax stays.
bool CandleWax(const std::string& path)
{
    Canvas c(48, 120);
    // Centred on x = 24, the same middle as in each flame frame, so the two pictures fit over each
    // other.
    c.Shape(Box(15, 60, 18, 60, 3), Vertical(Rgb(245, 240, 225), Rgb(210, 200, 180), 60, 120));
    return c.Write(path);
}

bool CandleFlame(const std::string& path)
{
    const int frame = 48;
    Canvas c(frame * 4, 120);
    const float heights[4] = {34, 40, 30, 37};
    const float widths[4] = {10, 8, 11, 9};
    for (int i = 0; i < 4; ++i)
    {
        // The middle of frame i: 24, 72, 120 and 168.
        const float x = i * frame + frame / 2.0f;
        // The base stays at y = 64 while the top moves: height 34 spans 30 to 64, height 40 spans
        // 24 to 64. The widths are half-widths, and must stay below 24 to keep out of the next
        // frame.
        c.Shape(Ellipse(x, 58 - heights[i] / 2 + 6, widths[i], heights[i] / 2),
                Vertical(Rgb(255, 250, 200), Rgb(255, 150, 30), 58 - heights[i], 60));
        // Drawn over the flame, and reaching y = 62 so that it meets the wax, whose top is at 60.
        c.Shape(Box(x - 1, 54, 2, 8), Solid(Rgb(40, 30, 20)));
    }
    return c.Write(path);
}

bool Lantern(const std::string& path)
{
    Canvas c(80, 260);
    c.Shape(Box(38, 0, 4, 170), Solid(Rgb(40, 36, 32)));
    c.Shape(Polygon({{20, 176}, {60, 176}, {66, 240}, {14, 240}}), Solid(Rgb(60, 50, 40)));
    c.Shape(Polygon({{26, 184}, {54, 184}, {58, 232}, {22, 232}}), Solid(Rgb(255, 210, 120)));
    // The base and the cap below come last to cover the ends of the body and the rod.
    c.Shape(Box(10, 238, 60, 10, 3), Solid(Rgb(40, 36, 32)));
    c.Shape(Polygon({{24, 176}, {40, 158}, {56, 176}}), Solid(Rgb(40, 36, 32)));
    return c.Write(path);
}

// A soft round glow, drawn over the lantern with additive blending.
bool Glow(const std::string& path, int size, Colour colour)
{
    Canvas c(size, size);
    const float r = size / 2.0f;
    // Coverage is full everywhere; the glow's shape comes from the paint's alpha alone.
    c.Shape([](float, float) { return -1.0f; },
            [=](float px, float py)
            {
                const float d = std::hypot(px - r, py - r) / r;
                Colour out = colour;
                // Halfway out, alpha is 0.5^1.6, about a third of the centre's. The clamp matters
                // in the corners, where d exceeds 1 and a negative base with a fractional power
                // would give NaN.
                out.a = colour.a * std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), 1.6f);
                return out;
            });
    return c.Write(path);
}

// Four bands stacked top to bottom: normal, pressed, hover, disabled.
bool ButtonStrip(const std::string& path, int w, int h, Colour face, Colour pressed, Colour hover,
                 Colour disabled)
{
    Canvas c(w, h * 4);
    // This order fixes which band shows which state.
    const Colour faces[4] = {face, pressed, hover, disabled};
    for (int i = 0; i < 4; ++i)
    {
        const float y = static_cast<float>(i * h);
        // The box is inset by 2 and the face by 5, which leaves a 3-pixel rim and a clear margin
        // between neighbouring bands.
        c.Shape(Box(2, y + 2, w - 4.0f, h - 4.0f, h * 0.3f), Solid(Rgb(255, 240, 200, 0.9f)));
        c.Shape(Box(5, y + 5, w - 10.0f, h - 10.0f, h * 0.25f),
                Vertical(Mix(faces[i], Rgb(255, 255, 255), 0.25f), faces[i], y, y + h));
    }
    return c.Write(path);
}

bool Cursor(const std::string& path, int kind)
{
    Canvas c(48, 48);
    const Colour ink = Rgb(20, 16, 12), light = Rgb(255, 248, 230);
    switch (kind)
    {
    case 0: // arrow, tip at the top-left corner
        // The dark shape goes first and the smaller light one over it, which leaves a dark
        // outline.
        c.Shape(Polygon({{2, 2}, {2, 36}, {11, 28}, {18, 42}, {24, 39}, {17, 26}, {29, 26}}), Solid(ink));
        c.Shape(Polygon({{5, 8}, {5, 29}, {11, 23}, {18, 36}, {20, 35}, {13, 22}, {22, 22}}), Solid(light));
        break;
    case 1:
        // take: a round grip with a gold centre, rimmed in light and ink so
        // that it shows over gold things too
        c.Shape(Ring(24, 24, 16, 12), Solid(light));
        // The three rings share radius 16 and get thinner, so each leaves an edge of the one
        // before on both sides: 10 to 22, 12 to 20, then 14.5 to 17.5.
        c.Shape(Ring(24, 24, 16, 8), Solid(ink));
        c.Shape(Ring(24, 24, 16, 3), Solid(Rgb(250, 200, 60)));
        c.Shape(Ellipse(24, 24, 8, 8), Solid(light));
        c.Shape(Ellipse(24, 24, 7, 7), Solid(ink));
        c.Shape(Ellipse(24, 24, 5, 5), Solid(Rgb(250, 200, 60)));
        break;
    case 2: // look: a magnifier
        c.Shape(Ring(20, 20, 12, 6), Solid(ink));
        c.Shape(Ring(20, 20, 12, 3), Solid(Rgb(150, 220, 255)));
        c.Shape(Polygon({{28, 32}, {32, 28}, {46, 42}, {42, 46}}), Solid(ink));
        break;
    // Any kind other than 0, 1 or 2 ends up here.
    default: // exit: an arrow pointing right
        c.Shape(Polygon({{4, 18}, {26, 18}, {26, 8}, {44, 24}, {26, 40}, {26, 30}, {4, 30}}), Solid(ink));
        c.Shape(Polygon({{8, 21}, {29, 21}, {29, 15}, {39, 24}, {29, 33}, {29, 27}, {8, 27}}),
                Solid(Rgb(120, 240, 140)));
        break;
    }
    return c.Write(path);
}

bool Frame(const std::string& path, int w, int h, Colour rim)
{
    Canvas c(w, h);
    // Only the rim: inside the box, and no deeper than 4 pixels.
    const auto box = Box(0, 0, static_cast<float>(w), static_cast<float>(h), 8);
    // The larger of two distances is the overlap of two shapes. Two pixels deep gives max(-2, -2)
    // = -2, painted; six deep gives max(-6, 2) = 2, left clear.
    c.Shape([=](float px, float py) { return std::max(box(px, py), -box(px, py) - 4.0f); }, Solid(rim));
    return c.Write(path);
}

bool Bar(const std::string& path, int w, int h, Colour from, Colour to)
{
    Canvas c(w, h);
    // The gradient runs left to right over the full width; px is a float, so the division keeps
    // its fraction.
    c.Shape(Box(0, 0, w, h, h * 0.3f), [=](float px, float) { return Mix(from, to, px / w); });
    return c.Write(path);
}

// The slider's track: the whole range, dark inside a light rim, which the
// fill covers up to the knob.
bool Track(const std::string& path, int w, int h)
{
    Canvas c(w, h);
    c.Shape(Box(0, 0, w, h, h * 0.3f), Solid(Rgb(200, 180, 215)));
    // The radius shrinks by the same 3 pixels as the inset, keeping the rim even around the
    // corners: 12 and 9 at height 40.
    c.Shape(Box(3, 3, w - 6.0f, h - 6.0f, h * 0.3f - 3), Solid(Rgb(64, 56, 72)));
    return c.Write(path);
}

bool Knob(const std::string& path)
{
    Canvas c(36, 60);
    c.Shape(Box(2, 2, 32, 56, 10), Solid(Rgb(30, 24, 20)));
    c.Shape(Box(5, 5, 26, 50, 8), Vertical(Rgb(255, 230, 160), Rgb(220, 160, 60), 5, 55));
    return c.Write(path);
}

bool Logo(const std::string& path)
{
    Canvas c(420, 180);
    c.Shape(Box(0, 0, 420, 180, 24), Vertical(Rgb(40, 30, 80), Rgb(90, 40, 90), 0, 180));
    // A stylised "M" of two peaks over a sun.
    c.Shape(Ellipse(210, 96, 60, 60), Solid(Rgb(255, 190, 80)));
    // One concave outline, drawn after the sun so that the peaks stand in front.
    c.Shape(Polygon({{90, 150},
                     {150, 40},
                     {210, 120},
                     {270, 40},
                     {330, 150},
                     {300, 150},
                     {270, 92},
                     {210, 168},
                     {150, 92},
                     {120, 150}}),
            Solid(Rgb(250, 246, 236)));
    return c.Write(path);
}

bool Dot(const std::string& path)
{
    // White, with the fall-off only in alpha, so multiplying it by a tint gives the tint itself.
    return Glow(path, 16, Rgb(255, 255, 255));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        // 2 marks wrong usage, apart from 1 for a failed picture.
        return 2;
    }
    // The folders below this path must exist already; writing a PNG does not create them.
    const std::string t = std::string(argv[1]) + "/textures/";
    bool ok = true;
    // &= does not short-circuit as && would, so later pictures are still written after a failure.
    ok &= TitleBackground(t + "gui/title_bg.png");
    ok &= HallBackground(t + "rooms/hall.png");
    ok &= StudyBackground(t + "rooms/study.png");
    ok &= Key(t + "objects/key.png");
    ok &= Door(t + "objects/door_closed.png", false);
    ok &= Door(t + "objects/door_open.png", true);
    ok &= Chest(t + "objects/chest_closed.png", false);
    ok &= Chest(t + "objects/chest_open.png", true);
    ok &= Painting(t + "objects/painting.png");
    ok &= CandleWax(t + "objects/candle_wax.png");
    ok &= CandleFlame(t + "objects/candle.png");
    ok &= Lantern(t + "objects/lantern.png");
    ok &= Glow(t + "objects/glow.png", 160, Rgb(255, 200, 110, 0.8f));
    ok &= Dot(t + "particles/dot.png");
    ok &= ButtonStrip(t + "gui/button.png", 360, 72, Rgb(110, 60, 130), Rgb(70, 30, 90), Rgb(170, 90, 170),
                      Rgb(90, 84, 96));
    ok &= Cursor(t + "cursors/arrow.png", 0);
    ok &= Cursor(t + "cursors/take.png", 1);
    ok &= Cursor(t + "cursors/look.png", 2);
    ok &= Cursor(t + "cursors/exit.png", 3);
    ok &= Bar(t + "gui/slider_fill.png", 600, 40, Rgb(60, 40, 90), Rgb(200, 110, 200));
    // Same size and corner radius as the fill above, so the fill covers the track exactly.
    ok &= Track(t + "gui/slider_track.png", 600, 40);
    ok &= Knob(t + "gui/slider_knob.png");
    ok &= Frame(t + "gui/progress_frame.png", 600, 36, Rgb(255, 240, 200));
    ok &= Bar(t + "gui/progress_fill.png", 600, 36, Rgb(40, 140, 60), Rgb(160, 230, 90));
    ok &= Logo(t + "gui/main_menu_screen/logo.png");
    return ok ? 0 : 1;
}
