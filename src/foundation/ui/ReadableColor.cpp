#include "ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace readablecolor {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// t = 0 keeps the colour, t = 1 gives the target.
QColor mix(const QColor& from, const QColor& to, double t) {
    auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double Contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background) {
    if (!text.isValid() || !background.isValid() || Contrast(text, background) >= kMinimumContrast)
        return text;
    // Towards whichever end lies farther from the background.
    const QColor end = Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black)
                                                                                          : QColor(Qt::white);
    if (Contrast(end, background) <= kDerivedContrast)
        return end;
    // Contrast grows steadily along the way to the end: find the least step that reaches the
    // target, so the colour keeps as much of its hue as it can.
    double lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        const double t = (lo + hi) / 2;
        (Contrast(mix(text, end, t), background) >= kDerivedContrast ? hi : lo) = t;
    }
    return mix(text, end, hi);
}

} // namespace readablecolor
