// The job picture written by hand as SVG text: three panels of dots, bars and cells need no
// plotting library. Positions are pixels of a page 1160 pixels wide, rounded to 0.1 pixel.
#include "XJobPicture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Fits a browser window 1200 pixels wide with its scroll bar and margins.
constexpr double kPageWidth = 1160;
constexpr std::size_t kMergeAbove = 50000;
constexpr std::size_t kLabelled = 10;
constexpr std::size_t kStabilityGenes = 30;
constexpr int kBins = 20;

// Okabe-Ito colours, told apart with the common forms of colour blindness: one per FWER level
// drawn, strictest first (vermillion, reddish purple, bluish green, blue); with fewer levels
// the strictest keeps vermillion and the loosest blue.
constexpr std::size_t kLevelColours = 4;
const char* const kColours[kLevelColours] = {"#d55e00", "#cc79a7", "#009e73", "#0072b2"};
const char* const kPlainColour = "#8c8c8c";
const char* const kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// ---- Text -------------------------------------------------------------------------------------

// Bytes of the UTF-8 sequence at i that XML 1.0 takes as a character, 0 when it is not one
// (a stray byte, an overlong form, a surrogate, U+FFFE or U+FFFF): names from data files are
// taken to be UTF-8, but a Latin-1 file must not make the picture unreadable.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    const auto tail = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;
        if (lead == 0xED && byte(1) >= 0xA0) return 0;
        if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// Text for element content and attribute values alike: markup characters as entities, control
// characters and bytes that are no character as U+FFFD.
void AppendXml(std::string& s, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = SequenceLength(text, i);
            if (n == 0) {
                s += kReplacement;
                ++i;
            } else {
                s.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
        case '&':
            s += "&amp;";
            break;
        case '<':
            s += "&lt;";
            break;
        case '>':
            s += "&gt;";
            break;
        case '"':
            s += "&quot;";
            break;
        case '\'':
            s += "&apos;";
            break;
        default:
            if (c < 0x20)
                s += kReplacement;
            else
                s += static_cast<char>(c);
        }
        ++i;
    }
}

// A rough upper bound of a character's width in ems in the common sans-serif faces (DejaVu
// Sans, the widest of them, sets the figures): enough to keep labels apart and inside the page.
double CharWidth(unsigned char c) {
    if (c >= 0x80) return 0.75;
    if (c == 'M' || c == 'W' || c == 'm' || c == 'w') return 1.0;
    if (c == 'i' || c == 'j' || c == 'l' || c == '.' || c == ',' || c == ':' || c == '|' ||
        c == '\'' || c == '!')
        return 0.32;
    if (c == ' ' || c == 'f' || c == 't' || c == 'r' || c == 'I' || c == '(' || c == ')')
        return 0.42;
    if (c >= 'A' && c <= 'Z') return 0.78;
    return 0.64;
}

double TextWidth(std::string_view text, double size) {
    double ems = 0;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u & 0xC0u) != 0x80u) ems += CharWidth(u); // one per character, not per byte
    }
    return ems * size;
}

// At most the given number of characters, the last of them an ellipsis when cut.
std::string Shortened(const std::string& text, std::size_t most) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
        if (++characters == most) {
            std::size_t rest = 0;
            for (std::size_t k = i; k < text.size(); ++k)
                rest += (static_cast<unsigned char>(text[k]) & 0xC0u) != 0x80u ? 1 : 0;
            return rest > 1 ? text.substr(0, i) + "\xE2\x80\xA6" : text;
        }
    }
    return text;
}

// ---- Numbers ----------------------------------------------------------------------------------

// Room for any finite double in fixed notation with the decimals asked for here (at most 17).
void AppendFixed(std::string& s, double v, int decimals) {
    char text[400];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) s.append(text, r.ptr);
}

// A coordinate to a tenth of a pixel, what the eye can place, without a trailing ".0".
void Px(std::string& s, double v) {
    double t = std::isfinite(v) ? std::round(v * 10) / 10 : 0.0;
    if (t == 0) t = 0; // no "-0"
    const std::size_t start = s.size();
    AppendFixed(s, t, 1);
    if (s.size() - start >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
}

// A value of a tooltip: four significant digits are what a reader compares.
void AppendValue(std::string& s, double v) {
    if (std::isnan(v)) {
        s += "NA";
        return;
    }
    if (std::isinf(v)) {
        s += v > 0 ? "\xE2\x88\x9E" : "\xE2\x88\x92\xE2\x88\x9E"; // U+221E
        return;
    }
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, v, std::chars_format::general, 4);
    s.append(text, r.ptr);
}

void AppendInteger(std::string& s, long n) {
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, n);
    s.append(text, r.ptr);
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A step of 1, 2, 2.5 or 5 times a power of ten that divides the span into about target parts.
double NiceStep(double span, int target) {
    const double raw = span / target;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
    return nice * power;
}

int Decimals(double step) {
    int d = 0;
    double scaled = step;
    while (d < 12 && std::fabs(scaled - std::round(scaled)) > 1e-9 * scaled) {
        scaled *= 10;
        ++d;
    }
    return d;
}

// A tick label with a true minus sign: with the step's decimals, or, for values too large or
// steps too small for plain figures to be read, in powers of ten with the digits that tell
// one tick from the next.
std::string TickText(double v, double step) {
    const double size = std::fabs(v);
    if (size < 1e-6 * step) return "0";
    std::string s = v < 0 ? "\xE2\x88\x92" : ""; // U+2212
    if (size < 1e9 && step >= 1e-6) {
        AppendFixed(s, size, Decimals(step));
        return s;
    }
    const int digits = std::clamp(
        static_cast<int>(std::floor(std::log10(size)) - std::floor(std::log10(step))) + 2, 1, 17);
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, size, std::chars_format::general, digits);
    if (r.ec == std::errc()) s.append(text, r.ptr);
    return s;
}

// ---- Frames -----------------------------------------------------------------------------------

struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
    bool Within(const Box& b) const { return x0 >= b.x0 && x1 <= b.x1 && y0 >= b.y0 && y1 <= b.y1; }
};

// A plot area in pixels and the value ranges it shows, with their tick steps.
struct Frame {
    Box area;
    double xLo, xHi, xStep;
    double yLo, yHi, yStep;
    // Halved before they are subtracted, which is exact, so that a range near the largest double
    // does not overflow.
    double X(double v) const {
        return area.x0 + (v / 2 - xLo / 2) / (xHi / 2 - xLo / 2) * (area.x1 - area.x0);
    }
    double Y(double v) const { return area.y1 - (v - yLo) / (yHi - yLo) * (area.y1 - area.y0); }
};

std::vector<double> Ticks(double lo, double hi, double step) {
    std::vector<double> ticks;
    const long first = std::lround(std::ceil(lo / step - 1e-9));
    const long last = std::lround(std::floor(hi / step + 1e-9));
    for (long k = first; k <= last; ++k)
        ticks.push_back(static_cast<double>(k) * step);
    return ticks;
}

void Text(std::string& s, double x, double y, std::string_view text, const char* attributes = "") {
    s += "<text x=\"";
    Px(s, x);
    s += "\" y=\"";
    Px(s, y);
    s += '"';
    if (*attributes) (s += ' ') += attributes;
    s += '>';
    AppendXml(s, text);
    s += "</text>\n";
}

void Line(std::string& s, double x1, double y1, double x2, double y2) {
    s += "<line x1=\"";
    Px(s, x1);
    s += "\" y1=\"";
    Px(s, y1);
    s += "\" x2=\"";
    Px(s, x2);
    s += "\" y2=\"";
    Px(s, y2);
    s += "\"/>\n";
}

void Rect(std::string& s, const Box& b, const char* attributes) {
    s += "<rect x=\"";
    Px(s, b.x0);
    s += "\" y=\"";
    Px(s, b.y0);
    s += "\" width=\"";
    Px(s, b.x1 - b.x0);
    s += "\" height=\"";
    Px(s, b.y1 - b.y0);
    s += "\" ";
    s += attributes;
    s += "/>\n";
}

// The plot area, its grid at the ticks, the tick labels and the axis titles; the y title stands
// clear of the widest tick label.
void Axes(std::string& s, const Frame& f, std::string_view xTitle, std::string_view yTitle) {
    const Box& a = f.area;
    const std::vector<double> xs = Ticks(f.xLo, f.xHi, f.xStep);
    const std::vector<double> ys = Ticks(f.yLo, f.yHi, f.yStep);
    s += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
    for (const double x : xs)
        Line(s, f.X(x), a.y0, f.X(x), a.y1);
    for (const double y : ys)
        Line(s, a.x0, f.Y(y), a.x1, f.Y(y));
    s += "</g>\n";
    Rect(s, a, "fill=\"none\" stroke=\"#444\" stroke-width=\"1\"");
    s += "<g font-size=\"12\" fill=\"#222\">\n<g text-anchor=\"middle\">\n";
    for (const double x : xs)
        Text(s, f.X(x), a.y1 + 17, TickText(x, f.xStep));
    s += "</g>\n<g text-anchor=\"end\">\n";
    double widest = 0;
    for (const double y : ys) {
        const std::string label = TickText(y, f.yStep);
        widest = std::max(widest, TextWidth(label, 12));
        Text(s, a.x0 - 6, f.Y(y) + 4, label);
    }
    s += "</g>\n</g>\n<g font-size=\"13\" fill=\"#222\" text-anchor=\"middle\">\n";
    Text(s, (a.x0 + a.x1) / 2, a.y1 + 38, xTitle);
    const double x = a.x0 - 6 - widest - 10;
    s += "<text transform=\"translate(";
    Px(s, x);
    s += ' ';
    Px(s, (a.y0 + a.y1) / 2);
    s += ") rotate(-90)\">";
    AppendXml(s, yTitle);
    s += "</text>\n</g>\n";
}

// ---- What is drawn ----------------------------------------------------------------------------

// The class of a point: the strictest level drawn that its adjusted p-value meets, or none.
constexpr int kNone = -1;

// The distinct levels of the job, strictest first; of more than four, the three strictest and
// the loosest, a gene between two of them taking the looser one's colour.
struct Levels {
    std::vector<double> values;
    std::vector<std::string> texts;
    bool Any() const { return !values.empty(); }
    std::size_t Count() const { return values.size(); }
    int Of(double adjP) const {
        for (std::size_t v = 0; v < values.size(); ++v)
            if (adjP <= values[v]) return static_cast<int>(v);
        return kNone;
    }
    const char* Colour(std::size_t v) const {
        return v + 1 == values.size() && v > 0 ? kColours[kLevelColours - 1] : kColours[v];
    }
    std::string Id(std::size_t v) const {
        if (v == 0) return "strictest-level";
        if (v + 1 == values.size()) return "loosest-level";
        return "level-" + std::to_string(v + 1);
    }
};

Levels LevelsOf(const CXJobResults& r) {
    std::vector<std::pair<double, std::string>> all;
    for (const std::string& text : r.levels) {
        const double v = std::atof(text.c_str());
        const bool seen =
            std::any_of(all.begin(), all.end(), [&](const auto& l) { return l.first == v; });
        if (!seen) all.emplace_back(v, text);
    }
    std::sort(all.begin(), all.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    if (all.size() > kLevelColours)
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(kLevelColours - 1), all.end() - 1);
    Levels l;
    for (const auto& [value, text] : all) {
        l.values.push_back(value);
        l.texts.push_back(text);
    }
    return l;
}

struct Point {
    const CXGeneResult* gene;
    double x = 0, y = 0;
    int level = kNone;
    bool floor = false; // raw p at the least the job can give: drawn in the band on top
    int merged = 0;     // genes merged into this point besides its own; -1 when merged itself
};

// An infinite statistic (no spread within the groups, different means) is the strongest
// evidence there is: its gene is drawn like any other.
bool Drawable(const CXGeneResult& g) {
    return !std::isnan(g.statistic) && std::isfinite(g.log2FoldChange) && !std::isnan(g.rawP) &&
           !std::isnan(g.adjP);
}

// The least raw p-value the job can give: over random null samples 1/(B + 1), with all splits
// 1/splits; exact p-values reach it only when they are too small for a double.
double FloorOf(const CXJobResults& r) {
    if (!r.HasNullSamples() || r.nullSamples < 1) return 0;
    if (r.completeEnumeration) return 1.0 / r.nullSamples;
    return ResampledPValue(0, r.nullSamples);
}

// Raw p-values at the floor do not tell their genes apart: the band above the plot orders them
// by their statistic instead, the highest on top.
constexpr double kBandHeight = 56;
constexpr double kBandGap = 8;

double MinusLog10(double p) {
    return p >= 1 ? 0.0 : -std::log10(p);
}

bool AnyAtFloor(const std::vector<Point>& points) {
    return std::any_of(points.begin(), points.end(), [](const Point& p) { return p.floor; });
}

// Symmetric in the fold change, so that up and down read alike; the floor, when genes sit on
// it, is within the range. Any finite fold change gives a finite range.
Frame VolcanoFrame(const std::vector<Point>& points, const CXJobResults& r) {
    double widest = 0, highest = 0;
    for (const Point& p : points) {
        widest = std::max(widest, std::fabs(p.gene->log2FoldChange));
        if (!p.floor) highest = std::max(highest, MinusLog10(p.gene->rawP));
    }
    if (AnyAtFloor(points) && FloorOf(r) > 0) highest = std::max(highest, MinusLog10(FloorOf(r)));
    if (!(widest > 0)) widest = 1;
    if (!(highest > 0)) highest = 1;
    Frame f;
    f.area = {80, 100, 700, 560};
    if (AnyAtFloor(points)) f.area.y0 += kBandHeight + kBandGap;
    f.xStep = NiceStep(widest, 4);
    f.xHi = std::ceil(widest * 1.05 / f.xStep) * f.xStep;
    if (!std::isfinite(f.xHi)) f.xHi = std::numeric_limits<double>::max();
    f.xLo = -f.xHi;
    f.yStep = NiceStep(highest, 6);
    f.yLo = 0;
    f.yHi = std::ceil(highest * 1.05 / f.yStep) * f.yStep;
    return f;
}

std::vector<Point> Points(const CXJobResults& r, const Levels& levels) {
    const double floor = FloorOf(r);
    std::vector<Point> points;
    points.reserve(r.rows.size());
    for (const CXGeneResult& g : r.rows) {
        if (!Drawable(g)) continue;
        Point p;
        p.gene = &g;
        p.level = levels.Of(g.adjP);
        p.floor = !(g.rawP > floor);
        points.push_back(p);
    }
    return points;
}

Box Band(const Frame& f) {
    return {f.area.x0, f.area.y0 - kBandGap - kBandHeight, f.area.x1, f.area.y0 - kBandGap};
}

// The genes at the floor in the band, in report order, which is by decreasing statistic.
void Place(std::vector<Point>& points, const Frame& f) {
    const std::size_t atFloor = static_cast<std::size_t>(
        std::count_if(points.begin(), points.end(), [](const Point& p) { return p.floor; }));
    const Box band = Band(f);
    std::size_t k = 0;
    for (Point& p : points) {
        p.x = f.X(p.gene->log2FoldChange);
        if (!p.floor) {
            p.y = f.Y(MinusLog10(p.gene->rawP));
            continue;
        }
        const double share = atFloor > 1 ? static_cast<double>(k) / (atFloor - 1) : 0.5;
        p.y = band.y0 + 4 + share * (band.y1 - band.y0 - 14);
        ++k;
    }
}

// Above kMergeAbove genes, a gene significant at no level and not labelled that lands on the
// pixel of an earlier one adds to that one's count instead of drawing a point of its own.
std::size_t Merge(std::vector<Point>& points, const Frame& f) {
    if (points.size() <= kMergeAbove) return 0;
    const int width = static_cast<int>(f.area.x1 - f.area.x0) + 1;
    const int height = static_cast<int>(f.area.y1 - f.area.y0) + 1;
    std::vector<int> owner(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
    std::size_t merged = 0;
    for (std::size_t i = kLabelled; i < points.size(); ++i) {
        Point& p = points[i];
        if (p.level != kNone) continue;
        const int col = std::clamp(static_cast<int>(p.x - f.area.x0), 0, width - 1);
        const int row = std::clamp(static_cast<int>(p.y - f.area.y0), 0, height - 1);
        int& o = owner[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(col)];
        if (o < 0) {
            o = static_cast<int>(i);
            continue;
        }
        ++points[static_cast<std::size_t>(o)].merged;
        p.merged = -1;
        ++merged;
    }
    return merged;
}

// ---- Panel 1: the volcano plot ----------------------------------------------------------------

// One element per point, appended to the document: this runs once per gene and allocates nothing
// once the document has grown. floorNote follows a raw p-value at the floor.
void AppendPoint(std::string& s, const Point& p, const std::string& floorNote) {
    const bool significant = p.level != kNone;
    if (p.floor) {
        s += "<path d=\"M";
        Px(s, p.x);
        s += ' ';
        Px(s, p.y);
        s += significant ? "l4.5 8h-9z\">" : "l3.5 7h-7z\">";
    } else {
        s += "<circle cx=\"";
        Px(s, p.x);
        s += "\" cy=\"";
        Px(s, p.y);
        s += significant ? "\" r=\"3.2\">" : "\" r=\"2.2\">";
    }
    s += "<title>";
    AppendXml(s, p.gene->gene);
    s += "\nstatistic: ";
    AppendValue(s, p.gene->statistic);
    s += "\nlog2 FC: ";
    AppendValue(s, p.gene->log2FoldChange);
    s += "\nraw p: ";
    AppendValue(s, p.gene->rawP);
    if (p.floor) s += floorNote;
    s += "\nadj. p: ";
    AppendValue(s, p.gene->adjP);
    if (p.merged > 0) {
        s += "\nand ";
        AppendInteger(s, p.merged);
        s += p.merged == 1 ? " more gene on this pixel" : " more genes on this pixel";
    }
    s += p.floor ? "</title></path>\n" : "</title></circle>\n";
}

std::string FloorText(const CXJobResults& r) {
    if (FloorOf(r) <= 0) return "raw p = 0, too small for a double";
    const std::string b = std::to_string(r.nullSamples);
    if (r.completeEnumeration) return "raw p at the floor, 1/" + b + " splits";
    std::string value;
    AppendValue(value, FloorOf(r));
    return "raw p at the floor, 1/(" + b + " + 1) = " + value;
}

void WritePoints(std::string& s, const std::vector<Point>& points, const CXJobResults& r,
                 const Levels& levels) {
    const std::string floorNote = " (" + FloorText(r) + ")";
    // The significant genes last, over the crowd, the strictest level on top, and within a group
    // the best-ranked last.
    s += "<g id=\"points\">\n";
    for (int level = kNone; level < static_cast<int>(levels.Count()); ++level) {
        if (level == kNone) {
            s += "<g id=\"not-significant\" fill=\"";
            s += kPlainColour;
            s += "\" fill-opacity=\"0.55\">\n";
        } else {
            const std::size_t v = levels.Count() - 1 - static_cast<std::size_t>(level);
            s += "<g id=\"" + levels.Id(v) + "\" fill=\"" + levels.Colour(v) +
                 "\" stroke=\"#ffffff\" stroke-width=\"0.6\">\n";
        }
        const int wanted = level == kNone ? kNone : static_cast<int>(levels.Count()) - 1 - level;
        for (auto p = points.rbegin(); p != points.rend(); ++p)
            if (p->level == wanted && p->merged >= 0) AppendPoint(s, *p, floorNote);
        s += "</g>\n";
    }
    s += "</g>\n";
}

struct Label {
    Box box;
    std::string text;
    bool leader = false;
    double px = 0, py = 0;
};

constexpr double kLabelSize = 11;

// The pixels a point's marker covers.
Box Marker(const Point& p) {
    return p.floor ? Box{p.x - 4.5, p.y, p.x + 4.5, p.y + 8}
                   : Box{p.x - 3.5, p.y - 3.5, p.x + 3.5, p.y + 3.5};
}

// The labelled points and the labels placed so far are never covered; the points of the next
// best-ranked genes, the ones a reader looks at after them, are covered only where no free
// place is near.
constexpr std::size_t kSpared = 200;
constexpr double kCoverCost = 20;

// Beside the point when there is room, else the nearest free place up or down the plot, further
// out if need be, tied to the point by a thin line. The best-ranked gene chooses first.
std::vector<Label> PlaceLabels(const std::vector<Point>& points, const Frame& f) {
    const double top = AnyAtFloor(points) ? Band(f).y0 : f.area.y0;
    const std::size_t n = std::min(kLabelled, points.size());
    std::vector<Box> taken;
    for (std::size_t i = 0; i < n; ++i)
        taken.push_back(Marker(points[i]));
    std::vector<Box> spared;
    for (std::size_t i = n; i < std::min(kSpared, points.size()); ++i)
        if (points[i].merged >= 0) spared.push_back(Marker(points[i]));
    const Box inside = {f.area.x0 + 2, top + 2, f.area.x1 - 2, f.area.y1 - 2};
    std::vector<Label> labels;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& p = points[i];
        Label label;
        label.text = Shortened(p.gene->gene, 24);
        label.px = p.x;
        label.py = p.floor ? p.y + 4 : p.y;
        const double w = TextWidth(label.text, kLabelSize) + 4;
        const double h = 14;
        double best = std::numeric_limits<double>::infinity();
        bool found = false;
        for (const int side : {1, -1})
            for (const double out : {0.0, 24.0, 48.0, 96.0, 192.0})
                for (int k = -40; k <= 40; ++k) {
                    const double dy = 7.0 * k;
                    double cost = std::fabs(dy) + 1.5 * out + (side < 0 ? 3 : 0);
                    if (cost >= best) continue;
                    const double x0 = side > 0 ? p.x + 6 + out : p.x - 6 - out - w;
                    const double yc = label.py + dy;
                    const Box box = {x0, yc - h / 2, x0 + w, yc + h / 2};
                    if (!box.Within(inside)) continue;
                    const auto covers = [&](const Box& t) { return t.Overlaps(box); };
                    if (std::any_of(taken.begin(), taken.end(), covers)) continue;
                    cost += kCoverCost * static_cast<double>(
                                             std::count_if(spared.begin(), spared.end(), covers));
                    if (cost >= best) continue;
                    best = cost;
                    label.box = box;
                    label.leader = out > 0 || std::fabs(dy) > 7;
                    found = true;
                }
        if (!found) continue; // the name stays in the point's tooltip
        taken.push_back(label.box);
        labels.push_back(label);
    }
    return labels;
}

void WriteLabels(std::string& s, const std::vector<Label>& labels) {
    s += "<g id=\"leaders\" stroke=\"#333\" stroke-width=\"0.9\">\n";
    for (const Label& l : labels) {
        if (!l.leader) continue;
        const Box& b = l.box;
        const double x = l.px < b.x0 ? b.x0 : b.x1;
        Line(s, l.px, l.py, x, std::clamp(l.py, b.y0 + 2, b.y1 - 2));
    }
    s += "</g>\n<g id=\"labels\" font-size=\"11\" fill=\"#111\">\n";
    for (const Label& l : labels) {
        Rect(s, l.box, "fill=\"#ffffff\" fill-opacity=\"0.85\"");
        Text(s, l.box.x0 + 2, (l.box.y0 + l.box.y1) / 2 + 4, l.text);
    }
    s += "</g>\n";
}

// A legend entry: the marker, then its text; returns the next entry's baseline.
double LegendEntry(std::string& s, double x, double y, const char* colour, bool triangle,
                   const std::string& text) {
    s += triangle ? "<path d=\"M" : "<circle cx=\"";
    Px(s, x + 5);
    s += triangle ? " " : "\" cy=\"";
    Px(s, triangle ? y - 9 : y - 4);
    s += triangle ? "l4.5 8h-9z\" fill=\"" : "\" r=\"3.5\" fill=\"";
    s += colour;
    s += "\"/>\n";
    Text(s, x + 16, y, text);
    return y + 18;
}

std::size_t Drawn(const std::vector<Point>& points, int level) {
    return static_cast<std::size_t>(std::count_if(
        points.begin(), points.end(), [&](const Point& p) { return p.level == level; }));
}

// The legend and notes under the volcano plot; returns the lowest baseline used.
double VolcanoLegend(std::string& s, const std::vector<Point>& points, const CXJobResults& r,
                     const Levels& levels, const Frame& f, std::size_t merged) {
    double y = f.area.y1 + 64;
    const double x = f.area.x0;
    s += "<g id=\"volcano-legend\" font-size=\"12\" fill=\"#222\">\n";
    for (std::size_t v = 0; v < levels.Count(); ++v)
        y = LegendEntry(s, x, y, levels.Colour(v), false,
                        (v == 0 ? std::string() : levels.texts[v - 1] + " < ") +
                            "adj. p \xE2\x89\xA4 " + levels.texts[v] + ": " +
                            Count(Drawn(points, static_cast<int>(v)), "gene", "genes"));
    y = LegendEntry(s, x, y, kPlainColour, false,
                    (levels.Any() ? "adj. p > " + levels.texts.back() : std::string("all genes")) +
                        ": " + Count(Drawn(points, kNone), "gene", "genes"));
    const std::size_t atFloor = static_cast<std::size_t>(
        std::count_if(points.begin(), points.end(), [](const Point& p) { return p.floor; }));
    if (atFloor > 0)
        y = LegendEntry(
            s, x, y, "#555", true,
            FloorText(r) + ", in the band on top by statistic: " + Count(atFloor, "gene", "genes"));
    s += "</g>\n<g id=\"notes\" font-size=\"12\" font-style=\"italic\" fill=\"#555\">\n";
    const std::size_t left = r.rows.size() - points.size();
    if (points.empty()) {
        Text(s, x, y, "No gene has a defined statistic and p-value to draw.");
        y += 18;
    }
    if (left > 0) {
        Text(s, x, y,
             Count(left, "gene", "genes") + " with an undefined statistic or p-value " +
                 (left == 1 ? "is" : "are") + " left out.");
        y += 18;
    }
    if (merged > 0) {
        Text(s, x, y,
             Count(merged, "gene", "genes") +
                 " significant at no level share a pixel with another gene's point and are "
                 "counted in its tooltip.");
        y += 18;
    }
    s += "</g>\n";
    return y - 18;
}

double Volcano(std::string& s, const CXJobResults& r, const Levels& levels,
               std::vector<Point>& points) {
    const Frame f = VolcanoFrame(points, r);
    Place(points, f);
    const std::size_t merged = Merge(points, f);
    Text(s, f.area.x0, f.area.y0 - 12, "Volcano plot",
         "font-size=\"15\" font-weight=\"bold\" fill=\"#222\"");
    const std::string xTitle =
        "log2 fold change (" + Shortened(r.groupA, 24) + " / " + Shortened(r.groupB, 24) + ")";
    Axes(s, f, xTitle, "\xE2\x88\x92log10(raw p-value)");
    // Which way is which group's: the fold change is the first group's over the second's.
    s += "<g font-size=\"11\" fill=\"#555\">\n";
    Text(s, f.area.x0 + 4, f.area.y1 - 6, "\xE2\x86\x90 higher in " + Shortened(r.groupB, 20));
    Text(s, f.area.x1 - 4, f.area.y1 - 6, "higher in " + Shortened(r.groupA, 20) + " \xE2\x86\x92",
         "text-anchor=\"end\"");
    s += "</g>\n";
    if (AnyAtFloor(points)) {
        const Box band = Band(f);
        Rect(s, band, "id=\"floor-band\" fill=\"#f4f4f4\" stroke=\"#bbb\" stroke-width=\"1\"");
        Text(s, band.x1 - 4, band.y1 - 4, FloorText(r) + ": ordered by statistic, highest on top",
             "font-size=\"10\" font-style=\"italic\" fill=\"#666\" text-anchor=\"end\"");
    }
    s += "<line x1=\"";
    Px(s, f.X(0));
    s += "\" y1=\"";
    Px(s, f.area.y0);
    s += "\" x2=\"";
    Px(s, f.X(0));
    s += "\" y2=\"";
    Px(s, f.area.y1);
    s += "\" stroke=\"#999\" stroke-width=\"1\"/>\n";
    WritePoints(s, points, r, levels);
    WriteLabels(s, PlaceLabels(points, f));
    return VolcanoLegend(s, points, r, levels, f, merged);
}

// ---- Panel 2: the histogram of raw p-values ---------------------------------------------------

std::array<std::size_t, kBins> Bins(const std::vector<Point>& points) {
    std::array<std::size_t, kBins> bins{};
    for (const Point& p : points) {
        const double v = std::clamp(p.gene->rawP, 0.0, 1.0);
        ++bins[static_cast<std::size_t>(std::min(static_cast<int>(v * kBins), kBins - 1))];
    }
    return bins;
}

double Histogram(std::string& s, const std::vector<Point>& points) {
    const std::array<std::size_t, kBins> bins = Bins(points);
    const double uniform = static_cast<double>(points.size()) / kBins;
    const double highest =
        std::max(static_cast<double>(*std::max_element(bins.begin(), bins.end())), uniform);
    Frame f;
    f.area = {810, 100, 1130, 400};
    f.xLo = 0;
    f.xHi = 1;
    f.xStep = 0.2;
    f.yLo = 0;
    f.yStep = std::max(1.0, NiceStep(std::max(highest, 1.0), 5));
    f.yHi = std::max(f.yStep, std::ceil(highest * 1.05 / f.yStep) * f.yStep);
    Text(s, f.area.x0, f.area.y0 - 12, "Raw p-values",
         "font-size=\"15\" font-weight=\"bold\" fill=\"#222\"");
    Axes(s, f, "raw p-value", "genes per bin of width 0.05");
    s += "<g id=\"histogram\" fill=\"#7b9cc4\" stroke=\"#4d6f99\" stroke-width=\"0.6\">\n";
    for (int k = 0; k < kBins; ++k) {
        const std::size_t n = bins[static_cast<std::size_t>(k)];
        const double x0 = f.X(static_cast<double>(k) / kBins);
        const double x1 = f.X(static_cast<double>(k + 1) / kBins);
        const double y = f.Y(static_cast<double>(n));
        s += "<rect x=\"";
        Px(s, x0 + 0.5);
        s += "\" y=\"";
        Px(s, y);
        s += "\" width=\"";
        Px(s, x1 - x0 - 1);
        s += "\" height=\"";
        Px(s, f.area.y1 - y);
        s += "\"><title>raw p ";
        AppendFixed(s, static_cast<double>(k) / kBins, 2);
        s += " to ";
        AppendFixed(s, static_cast<double>(k + 1) / kBins, 2);
        s += ": ";
        s += Count(n, "gene", "genes");
        s += "</title></rect>\n";
    }
    s += "</g>\n<g stroke=\"#222\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\">\n";
    Line(s, f.area.x0, f.Y(uniform), f.area.x1, f.Y(uniform));
    s += "</g>\n<g font-size=\"12\" fill=\"#222\">\n";
    const double y = f.area.y1 + 64;
    s += "<line x1=\"";
    Px(s, f.area.x0);
    s += "\" y1=\"";
    Px(s, y - 4);
    s += "\" x2=\"";
    Px(s, f.area.x0 + 24);
    s += "\" y2=\"";
    Px(s, y - 4);
    s += "\" stroke=\"#222\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    std::string level;
    AppendValue(level, uniform);
    Text(s, f.area.x0 + 30, y,
         "uniform level: " + std::to_string(points.size()) + " / 20 = " + level + " per bin");
    Text(s, f.area.x0, y + 18, "p-values of genes without signal");
    Text(s, f.area.x0, y + 36, "scatter around the dashed line");
    s += "</g>\n";
    return y + 36;
}

// ---- Panel 3: cross-validation stability ------------------------------------------------------

// White through blue as the share grows: a darker cell is a gene the samples agree on.
std::string Ramp(double share) {
    static const double stops[3][3] = {{247, 251, 255}, {107, 174, 214}, {8, 48, 107}};
    const double t = std::clamp(share, 0.0, 1.0) * 2;
    const int k = t >= 1 ? 1 : 0;
    const double u = t - k;
    std::string colour = "#";
    static const char* const hex = "0123456789abcdef";
    for (int c = 0; c < 3; ++c) {
        const int v =
            static_cast<int>(std::lround(stops[k][c] + (stops[k + 1][c] - stops[k][c]) * u));
        colour += hex[v / 16];
        colour += hex[v % 16];
    }
    return colour;
}

double Share(const CXGeneResult& g, std::size_t v, const CXJobResults& r) {
    if (v >= g.rejects.size() || r.crossValidations <= 0) return 0;
    return static_cast<double>(g.rejects[v]) / r.crossValidations;
}

// Rejected in the whole data and in at least the level's share of the samples, as the report's
// '+' says.
bool Marked(const CXGeneResult& g, std::size_t v, const CXJobResults& r) {
    if (v >= r.proportions.size()) return false;
    return Share(g, v, r) >= std::atof(r.proportions[v].c_str()) &&
           g.adjP <= std::atof(r.levels[v].c_str());
}

double Stability(std::string& s, const CXJobResults& r, double top) {
    const std::size_t genes = std::min(kStabilityGenes, r.rows.size());
    const std::size_t levels = r.levels.size();
    std::vector<std::string> rowTitles;
    double widest = 0;
    for (std::size_t v = 0; v < levels; ++v) {
        const std::string needed =
            v < r.proportions.size()
                ? std::to_string(std::lround(std::atof(r.proportions[v].c_str()) * 100))
                : std::string("?");
        rowTitles.push_back(Shortened("FWER " + r.levels[v], 14) + ", + from " + needed + " %");
        widest = std::max(widest, TextWidth(rowTitles.back(), 12));
    }
    const double left = 24 + widest + 8, cellH = 24;
    const double cellW =
        genes > 0 ? std::min(56.0, (kPageWidth - 24 - left) / static_cast<double>(genes)) : 0;
    const double y0 = top + 30;
    Text(s, 24, top,
         "Cross-validation stability of the " + Count(genes, "top-ranked gene", "top-ranked genes"),
         "font-size=\"15\" font-weight=\"bold\" fill=\"#222\"");
    Text(s, 24, top + 17,
         "share of the " + std::to_string(r.crossValidations) + " samples (each leaving out " +
             std::to_string(r.leftOutA) + " + " + std::to_string(r.leftOutB) +
             " arrays) that reject the gene at each FWER level, in %",
         "font-size=\"12\" fill=\"#444\"");
    s += "<g font-size=\"12\" fill=\"#222\" text-anchor=\"end\">\n";
    for (std::size_t v = 0; v < levels; ++v)
        Text(s, left - 6, y0 + cellH * static_cast<double>(v) + 16, rowTitles[v]);
    s += "</g>\n<g id=\"stability\" font-size=\"10\" text-anchor=\"middle\">\n";
    for (std::size_t i = 0; i < genes; ++i) {
        const CXGeneResult& g = r.rows[i];
        for (std::size_t v = 0; v < levels; ++v) {
            const double share = Share(g, v, r);
            const bool marked = Marked(g, v, r);
            const double x = left + cellW * static_cast<double>(i);
            const double y = y0 + cellH * static_cast<double>(v);
            const Box cell = {x + 1, y + 1, x + cellW - 1, y + cellH - 1};
            std::string attributes = "fill=\"" + Ramp(share) + "\"";
            attributes += marked ? " stroke=\"#111\" stroke-width=\"1.5\"" : " stroke=\"none\"";
            // The group's title shows over the cell and its number alike.
            s += "<g>";
            Rect(s, cell, attributes.c_str());
            s += "<title>";
            AppendXml(s, g.gene);
            s += ": rejected at " + r.levels[v] + " in ";
            s += std::to_string(v < g.rejects.size() ? g.rejects[v] : 0) + " of " +
                 std::to_string(r.crossValidations) + " samples";
            s += marked ? " (+)</title>\n" : "</title>\n";
            const std::string text = std::to_string(std::lround(share * 100)) + (marked ? "+" : "");
            Text(s, x + cellW / 2, y + 16, text,
                 share >= 0.5 ? "fill=\"#ffffff\"" : "fill=\"#222\"");
            s += "</g>\n";
        }
    }
    s += "</g>\n";
    // Names slant down to the left from their column, so that a long one never leaves the page.
    const double namesTop = y0 + cellH * static_cast<double>(levels) + 8;
    double longest = 0;
    s += "<g font-size=\"11\" fill=\"#222\" text-anchor=\"end\">\n";
    for (std::size_t i = 0; i < genes; ++i) {
        const std::string name = Shortened(r.rows[i].gene, 16);
        longest = std::max(longest, TextWidth(name, 11));
        const double x = left + cellW * (static_cast<double>(i) + 0.5) + 3;
        s += "<text transform=\"translate(";
        Px(s, x);
        s += ' ';
        Px(s, namesTop);
        s += ") rotate(-45)\">";
        AppendXml(s, name);
        s += "</text>\n";
    }
    s += "</g>\n";
    const double y = namesTop + longest * 0.7072 + 30;
    s += "<g font-size=\"12\" fill=\"#222\">\n";
    double x = 24;
    for (const int percent : {0, 25, 50, 75, 100}) {
        Rect(s, {x, y - 11, x + 22, y + 3},
             ("fill=\"" + Ramp(percent / 100.0) + "\" stroke=\"#999\"").c_str());
        Text(s, x + 27, y, std::to_string(percent) + " %");
        x += 72;
    }
    Text(s, x + 10, y,
         "+  (outlined) rejected in the whole data and in at least the level's share of the "
         "samples");
    s += "</g>\n";
    return y;
}

// ---- The page ---------------------------------------------------------------------------------

std::string NullSamplesText(const CXJobResults& r) {
    if (!r.HasNullSamples()) return "exact p-values";
    if (r.completeEnumeration) return "all " + std::to_string(r.nullSamples) + " splits";
    return std::to_string(r.nullSamples) + (r.bootstrap ? " bootstrap samples" : " permutations");
}

void Titles(std::string& s, const CXJobResults& r) {
    Text(s, 24, 32,
         Shortened(r.dataFile + ": " + r.test + ", " + r.procedure + ", " + NullSamplesText(r), 90),
         "font-size=\"19\" font-weight=\"bold\" fill=\"#111\"");
    std::string levels;
    for (const std::string& level : r.levels)
        levels += (levels.empty() ? "" : ", ") + level;
    std::string line = "report " + r.report + "; " + Count(r.rows.size(), "gene", "genes") + ", " +
                       std::to_string(r.arraysA) + " " + r.groupA + " and " +
                       std::to_string(r.arraysB) + " " + r.groupB + " arrays";
    if (!levels.empty()) line += "; FWER levels " + levels;
    Text(s, 24, 54, Shortened(line, 150), "font-size=\"13\" fill=\"#444\"");
}
} // namespace

void WriteJobPicture(std::ostream& out, const CXJobResults& r) {
    const Levels levels = LevelsOf(r);
    std::vector<Point> points = Points(r, levels);
    std::string body;
    body.reserve(20000 + 120 * r.rows.size());
    Titles(body, r);
    double bottom = Volcano(body, r, levels, points);
    bottom = std::max(bottom, Histogram(body, points));
    if (r.crossValidated) bottom = Stability(body, r, bottom + 50);
    const int height = static_cast<int>(std::ceil(bottom + 24));

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kPageWidth
        << "\" height=\"" << height << "\" viewBox=\"0 0 " << kPageWidth << ' ' << height
        << "\" font-family=\"DejaVu Sans, Verdana, Arial, Helvetica, sans-serif\">\n";
    std::string title = "<title>Orvanel: ";
    AppendXml(title, r.report);
    out << title << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out << "</svg>\n";
}
